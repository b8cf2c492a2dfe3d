#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class ConnectionSteps;
struct SessionParts;

// Dials several phonebook entries one after another: each is tried once
// per pass (the redial count becomes the number of passes), the next one
// after a failed dial, until one connects or the passes run out. The queue
// itself is in the session state.
class DialQueue {
public:
    // dial connects the session state's current entry.
    DialQueue(ConnectionSteps &steps, std::function<void()> dial);

    // The phonebook's "dial" with its selection in list order.
    void dialEntries(const QStringList &names);
    // The next entry after a failed dial.
    void DialNext();
    // The queue ends (a call came up, or it was cancelled); the redial
    // counts are put back.
    void clearQueueActive();

private:
    void dialQueueEntry(int index);

    ConnectionSteps &steps_;
    SessionParts &parts_;
    std::function<void()> dial_;
    // The redial attempts a queue of several entries set to 1, put back
    // when the queue ends.
    int savedDialerTries_ = 0;
    int savedTapiAttempts_ = 0;
};
