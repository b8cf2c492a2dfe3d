/*
 * Runs a multi-selection from the phonebook as a dial queue held in SessionState. dialEntries
 * checks the request and builds the queue, dialQueueEntry loads one entry as the current entry and
 * calls the dial callback, DialNext moves on after a failed dial, and clearQueueActive ends the
 * queue. The queue is always copied out of the state, changed and written back with setDialQueue.
 * For more than one name, the TAPI and dialler redial counts are cut to 1, and the old values are
 * kept here until clearQueueActive puts them back.
 */
#include "sessions/DialQueue.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "comms/modem/Dialer.h"
#include "comms/telephony/TapiLine.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"
#include "sessions/store/RecordStore.h"

namespace {

const QString notFound = QStringLiteral("Error. Session not found: ");

} // namespace

DialQueue::DialQueue(ConnectionSteps &steps, std::function<void()> dial)
    : steps_(steps)
    , parts_(steps.parts())
    , dial_(std::move(dial))
{ }

void DialQueue::dialEntries(const QStringList &names)
{
    if (names.isEmpty())
        return;
    SessionState &state = parts_.state;
    RecordStore &phonebook = parts_.phonebook;
    // Only the first name is checked. An entry with a host field stops the whole request before
    // any queue is built.
    if (phonebook.exists(names.first())
        && !PhonebookEntry(phonebook.read(names.first())).get(PhoneField::fHost).isEmpty()) {
        // File-transfer entries start no connection.
        parts_.log.write(QStringLiteral("FTP entry not dialled: ") + names.first());
        return;
    }
    const QString current = state.currentSessionName();
    // While online no queue is built. The current entry is reloaded from the phonebook and its
    // protocol options are reapplied before the warning.
    if (state.online() && !current.isEmpty()) {
        if (phonebook.exists(current)) {
            state.setCurrentEntry(PhonebookEntry(phonebook.read(current)), current);
            steps_.applyEntryProtocolOptions();
            parts_.prompt.warning(QStringLiteral(
                "You must terminate your current connect before changing the comport settings"));
        } else {
            parts_.prompt.information(notFound + current);
            parts_.log.write(notFound + current);
        }
        return;
    }
    DialQueueState queue;
    queue.names = names;
    queue.active = true;
    if (names.size() > 1) {
        // Each entry is tried once per pass.
        queue.passesLeft = parts_.tapi.maxAttempts();
        savedTapiAttempts_ = parts_.tapi.maxAttempts();
        savedDialerTries_ = parts_.dialer.maxTries();
        parts_.tapi.setMaxAttempts(1);
        parts_.dialer.setMaxTries(1);
    }
    state.setDialQueue(queue);
    // The state must hold the queue first, since dialQueueEntry reads the name from it.
    dialQueueEntry(0);
    parts_.view.setToolBarEnabled(true);
}

void DialQueue::DialNext()
{
    DialQueueState queue = parts_.state.dialQueue();
    if (!queue.active)
        return;
    if (queue.index >= queue.names.size() - 1) {
        if (queue.passesLeft <= 0) {
            parts_.log.write(QStringLiteral("Dial queue ended"));
            clearQueueActive();
            return;
        }
        --queue.passesLeft;
        queue.index = 0;
    } else {
        ++queue.index;
    }
    parts_.state.setDialQueue(queue);
    parts_.state.setConnectionKind(ConnectionKind::ModemDial);
    dialQueueEntry(queue.index);
}

void DialQueue::dialQueueEntry(int index)
{
    SessionState &state = parts_.state;
    const QString name = state.dialQueue().names.value(index);
    // names.value gives an empty name for an index outside the list instead of failing, so that
    // case also ends up here.
    if (!parts_.phonebook.exists(name)) {
        parts_.prompt.information(notFound + name);
        parts_.log.write(notFound + name);
        clearQueueActive();
        return;
    }
    state.setCurrentEntry(PhonebookEntry(parts_.phonebook.read(name)), name);
    dial_();
}

void DialQueue::clearQueueActive()
{
    DialQueueState queue = parts_.state.dialQueue();
    if (!queue.active)
        return;
    queue.active = false;
    parts_.state.setDialQueue(queue);
    // Only a queue of several names sets savedDialerTries_. Resetting it to 0 means a second call
    // restores nothing.
    if (savedDialerTries_ > 0) {
        parts_.dialer.setMaxTries(savedDialerTries_);
        parts_.tapi.setMaxAttempts(savedTapiAttempts_);
        savedDialerTries_ = 0;
    }
}
