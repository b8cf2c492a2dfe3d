/*
 * Turns command lines into a queue of TCmd objects and runs them in order. Lines with no slash go
 * straight to the line; other text is parsed, and alias names are expanded recursively into more
 * commands. A command that starts a wait stops RunPending and leaves the rest queued. The handlers
 * attached in the constructor take the port's timer and data triggers at the Waits stage, and
 * trigger firings run their action text through TriggerPacket. error_ set while parsing drops the
 * whole queue.
 */
#include "cmdline/TCmdlist.h"

#include "cmdline/AliasList.h"
#include "cmdline/CmdWords.h"
#include "cmdline/CommandHost.h"
#include "cmdline/TCmd.h"
#include "comms/line/Comport.h"
#include "comms/line/DataPacket.h"

TCmdlist::TCmdlist(
    Comport &port, CommandHost &host, UserPrompt &prompt, const AliasList &aliases, QObject *parent)
    : QObject(parent)
    , port_(port)
    , host_(host)
    , prompt_(prompt)
    , aliases_(aliases)
    , triggers_(port, host, prompt)
{
    auto &events = port.events();
    timerHandler_ = events.timerTrigger.attach(
        HandlerStage::Waits, [this](int handle) { return TimerTriggered(handle); });
    dataHandler_ = events.dataTrigger.attach(
        HandlerStage::Waits, [this](int handle) { return DataTriggered(handle); });
    connect(&triggers_, &TTriggers::fired, this, &TCmdlist::TriggerPacket);
}

TCmdlist::~TCmdlist()
{
    // Each wait has a timer trigger and may have a data trigger; both are taken off the port.
    for (const Wait &wait : waits_) {
        port_.removeTrigger(wait.timer);
        if (wait.data)
            port_.removeTrigger(wait.data);
    }
}

void TCmdlist::DoCommandLine(const QString &line)
{
    // A slash anywhere sends the line to the parser, where text that does not start with a slash
    // becomes /SAY.
    if (!line.contains(u'/')) {
        host_.sendLine(line);
        return;
    }
    error_ = false;
    // running_ is cleared only when the queue is empty; a line that arrives while RunPending is
    // still looping is only appended, and that loop reaches it because it reads pending_.size() on
    // every pass.
    if (pending_.empty())
        running_ = false;
    ParseLine(line);
    if (error_)
        ClearPending();
    else if (!running_)
        RunPending();
}

void TCmdlist::RunAction(const QString &text)
{
    const bool wasEmpty = pending_.empty();
    if (!text.startsWith(u'/'))
        host_.sendLine(text);
    else
        ParseLine(text);
    // Only the call that found the queue empty schedules a run, so lines added later join the run
    // that is already scheduled.
    if (wasEmpty)
        queueRunPending();
}

void TCmdlist::queueRunPending()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // running_ is checked again when the queued call runs, because a run may have started
            // in the meantime.
            if (!running_)
                RunPending();
        },
        Qt::QueuedConnection);
}

void TCmdlist::TriggerPacket(const DataPacket *packet, const QByteArray &data)
{
    const int index = triggers_.indexOf(packet);
    // Packets that do not belong to triggers_ are ignored.
    if (index < 0)
        return;
    lastTriggerData_ = QString::fromLatin1(data);
    // An action is a line of its own: an earlier line's failure does not
    // stop its aliases, and its own failure drops the list as a typed line's does.
    error_ = false;
    RunAction(triggers_.actionAt(index));
    if (error_)
        ClearPending();
}

void TCmdlist::ParseLine(const QString &text)
{
    // aliasExpansions_ counts over one whole top-level line; it is reset only at the outermost
    // parse.
    if (parseDepth_ == 0)
        aliasExpansions_ = 0;
    ++parseDepth_;
    if (!text.startsWith(u'/')) {
        addCommand(CmdCode::Say, QStringLiteral("/SAY"), text);
    } else {
        const qsizetype blank = text.indexOf(u' ');
        const QString word = blank < 0 ? text : text.left(blank);
        const std::optional<CmdCode> code = CommandTable::lookup(word);
        // Only the word before the first blank is looked up; an unknown word is tried as an alias,
        // and a name with no alias lines adds nothing.
        if (code)
            addCommand(*code, word, blank < 0 ? QString() : text.mid(blank + 1));
        else
            expandAlias(word);
    }
    --parseDepth_;
}

void TCmdlist::addCommand(CmdCode code, const QString &name, const QString &arguments)
{
    const auto command = std::make_shared<TCmd>(*this, code, name, splitCmdWords(arguments));
    pending_.push_back(command);
    // The command is queued even when prepare fails; error_ then makes the caller clear the whole
    // queue.
    if (!command->prepare())
        error_ = true;
}

void TCmdlist::expandAlias(const QString &word)
{
    const QStringList lines = aliases_.ExpandAlias(word);
    if (lines.isEmpty())
        return;
    // An alias whose lines use its own name nests until aliasDepth_ reaches maxAliasDepth, and the
    // whole line is then refused.
    if (aliasDepth_ >= maxAliasDepth || aliasExpansions_ >= maxAliasExpansions) {
        host_.DisplayTerm(QStringLiteral("Alias %1 not expanded: aliases nest more than %2 deep or "
                                         "expand more than %3 times in one line. Line not run.")
                              .arg(word)
                              .arg(maxAliasDepth)
                              .arg(maxAliasExpansions));
        error_ = true;
        return;
    }
    ++aliasExpansions_;
    ++aliasDepth_;
    for (const QString &line : lines) {
        // Parsing of the expansion stops at the first line that fails.
        if (error_)
            break;
        ParseLine(line);
    }
    --aliasDepth_;
}

void TCmdlist::RunPending()
{
    running_ = true;
    for (std::size_t slot = 0; slot < pending_.size(); ++slot) {
        if (!pending_[slot])
            continue;
        // The slot is emptied before Execute, so when a wait returns 1 the waiting command is not
        // run again and only later slots remain.
        const std::shared_ptr<TCmd> command = std::move(pending_[slot]);
        pending_[slot].reset();
        if (command->Execute() == 1) {
            running_ = false;
            return;
        }
        // Outputs are sent only while the line is open; otherwise they are dropped.
        if (host_.lineOpen()) {
            for (const QString &line : command->outputs()) {
                if (!line.isEmpty())
                    host_.sendLine(line);
            }
        }
    }
    // A full run also clears the empty slots left by commands that have already run.
    pending_.clear();
    running_ = false;
}

void TCmdlist::ClearPending()
{
    pending_.clear();
    running_ = false;
}

TCmdlist::State TCmdlist::state() const
{
    if (running_)
        return State::Running;
    // A non-empty queue that is not running is waiting for its wait to end.
    return pending_.empty() ? State::Idle : State::Suspended;
}

int TCmdlist::pendingCount() const
{
    int count = 0;
    // Only slots that still hold a command count; slots already run stay empty until the queue is
    // cleared.
    for (const auto &command : pending_)
        count += command ? 1 : 0;
    return count;
}
