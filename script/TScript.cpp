/*
 * Runs the parsed script records one at a time in a loop that guards against reentry and pauses
 * when a record leaves the state Waiting. StartScript resets the per-run fields, borrows or
 * creates a port, attaches the Script-stage port handlers and calls Run. The handlers resume the
 * script through resumeWith. Run drives executeRecord until the records run out, a record waits,
 * or the script stops or throws. Finish then restores a borrowed port's open state, detaches the
 * handlers, releases the link and emits OnScriptFinish. Once running_ is false, a later Finish
 * returns without doing anything.
 */
#include "script/TScript.h"

#include "base/UserPrompt.h"
#include "comms/line/Comport.h"
#include "comms/line/ComportLink.h"
#include "comms/transfer/ProtocolEngine.h"
#include "script/ScriptFileSender.h"
#include "script/ScriptTables.h"

#include <QCoreApplication>

using namespace ScriptTables;

TScript::TScript(QObject *parent)
    : TCustomScript(parent)
{ }

TScript::~TScript()
{
    removeTriggers();
    detachPortHandlers();
}

void TScript::setPrompt(UserPrompt *prompt)
{
    prompt_ = prompt;
    if (!prompt) {
        evaluator().setInputPrompt({});
        return;
    }
    // When input gives no value, the evaluator gets back the value it offered as the default.
    evaluator().setInputPrompt([prompt](const QString &caption, const QString &text, const QString &value) {
        return prompt->input(caption, text, value).value_or(value);
    });
}

int TScript::currentLine() const
{
    // lastExecuted_ is -1 until the first record runs, so 0 means no line yet.
    if (lastExecuted_ < 0 || lastExecuted_ >= qsizetype(records().size()))
        return 0;
    return recordLine(lastExecuted_);
}

void TScript::StartScript()
{
    // Records already parsed, for example by the picker's OK, are reused, and the file is read
    // again only when the list is empty. A parse or file error is thrown from here before running_
    // is set.
    if (records().empty())
        PrepareScript();
    running_ = true;
    TimeoutCount = 0;
    current_ = 0;
    lastExecuted_ = -1;
    removeTriggers();
    delayFlag_ = false;
    awaitingSocket_ = false;
    awaitingSend_ = false;
    state_ = RunState::Ready;
    // Without a port from the owner, the script makes its own, and Finish then leaves its open
    // state alone.
    if (!port_) {
        ownPort_ = std::make_unique<Comport>();
        port_ = ownPort_.get();
    }
    // The handlers are attached before Run so that events raised during the first record already
    // reach the script.
    attachPortHandlers();
    Run();
}

void TScript::CancelScript()
{
    // A pending SENDFILE or protocol transfer is stopped before Finish(Fail), so neither is left
    // running after the script ends.
    if (awaitingSend_ && fileSender_)
        fileSender_->cancel();
    if (protocol_ && protocol_->inProgress() && finishHandler_)
        protocol_->cancel();
    Finish(Fail);
}

void TScript::attachPortHandlers()
{
    auto &events = port_->events();
    timerHandler_ = events.timerTrigger.attach(
        HandlerStage::Script, [this](int handle) { return onTimerTrigger(handle); });
    dataHandler_ = events.dataTrigger.attach(
        HandlerStage::Script, [this](int handle) { return onDataTrigger(handle); });
    // The window still sees connections and errors: the script only resumes on them.
    connectHandler_ = events.connected.attach(HandlerStage::Script, [this] {
        resumeWith(Connected);
        return false;
    });
    acceptHandler_ = events.accepted.attach(HandlerStage::Script, [this] {
        resumeWith(Accepted);
        return false;
    });
    errorHandler_ = events.error.attach(HandlerStage::Script, [this](int, const QString &) {
        if (awaitingSocket_)
            resumeWith(Error);
        return false;
    });
}

void TScript::detachPortHandlers()
{
    timerHandler_.reset();
    dataHandler_.reset();
    connectHandler_.reset();
    acceptHandler_.reset();
    errorHandler_.reset();
}

void TScript::freeTimeOfDay()
{
    // Deleted later: the timer's own tick may be what is running.
    if (timeOfDay_) {
        timeOfDay_->stop();
        // release() gives up ownership so the timer is not deleted here, and deleteLater removes
        // it once control is back in the event loop.
        timeOfDay_.release()->deleteLater();
    }
}

void TScript::Run()
{
    // This is called on every entry, including the early return, so a time-of-day wait always ends
    // when Run is entered again.
    freeTimeOfDay();
    // An event delivered while the loop runs (the port's or the application's) only changes
    // the state; the loop already on the stack carries on from it.
    if (inRun_ || !running_)
        return;
    inRun_ = true;
    try {
        while (state_ == RunState::Ready && running_) {
            // A script whose last record waited ends when that wait does.
            if (current_ >= qsizetype(records().size())) {
                LastCondition = Success;
                state_ = RunState::Finished;
                break;
            }
            if (port_ && port_->isOpen())
                port_->processCommunications();
            // processCommunications may have delivered an event that stopped the script or changed
            // its state, so the state is checked again.
            if (state_ == RunState::Ready && running_)
                executeRecord();
            if (!running_)
                break;
            // executeRecord sets next_ to the following record before perform, so record 3
            // normally moves on to 4.
            current_ = next_;
            // current_ already points past the waiting record, so resuming continues with the
            // record after it.
            if (state_ == RunState::Waiting)
                break;
            if (state_ == RunState::Ready && current_ >= qsizetype(records().size())) {
                LastCondition = Success;
                state_ = RunState::Finished;
            }
        }
    } catch (...) {
        state_ = RunState::Finished;
        LastCondition = Fail;
    }
    inRun_ = false;
    // A CancelScript during the loop has already finished the script, and running_ false keeps
    // Finish from running twice.
    if (running_ && state_ == RunState::Finished)
        Finish(LastCondition);
}

void TScript::executeRecord()
{
    const TScriptNode node = records().at(std::size_t(current_));
    lastExecuted_ = current_;
    emit OnScriptCommandStart(this, node, LastCondition);
    if (port_ && port_->isOpen())
        port_->processCommunications();
    // Pending UI events run here, so a Stop click can end the script before its command is
    // performed.
    QCoreApplication::processEvents();
    if (!running_)
        return;
    next_ = current_ + 1;
    state_ = RunState::Ready;
    try {
        perform(node);
    } catch (...) {
        // A failing command counts as done.
    }
    emit OnScriptCommandFinish(this, node, LastCondition);
}

void TScript::Finish(int condition)
{
    freeTimeOfDay();
    if (!running_)
        return;
    removeTriggers();
    awaitingSocket_ = false;
    awaitingSend_ = false;
    // This only applies to a borrowed port the script opened. If it was closed before the script
    // and is open now, it is closed again. A failure to reopen is ignored.
    if (port_ && !ownPort_ && openedByScript_ && port_->isOpen() != rememberedOpen_) {
        if (rememberedOpen_) {
            try {
                port_->open();
            } catch (...) { }
        } else {
            port_->close();
        }
    }
    openedByScript_ = false;
    detachPortHandlers();
    finishHandler_.reset();
    nextFileHandler_.reset();
    if (link_) {
        // A transfer cut short: what the other side still sends is dropped before the line
        // goes back to the terminal.
        if (protocol_ && protocol_->inProgress())
            link_.release()->discardUntilQuiet(500, 5000);
        else
            link_.reset();
    }
    if (ownPort_)
        ownProtocol_.reset();
    state_ = RunState::Finished;
    emit OnScriptFinish(this, condition);
    running_ = false;
    if (ShutdownRequested)
        emit closeRequested();
}
