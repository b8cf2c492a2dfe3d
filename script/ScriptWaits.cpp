/*
 * Implements the script's waiting commands on top of the port's trigger handles. Each wait first
 * clears earlier triggers, adds data triggers for the awaited texts and a timer trigger, then sets
 * state_ to Waiting. onDataTrigger and onTimerTrigger then match the handle that fired, clear all
 * triggers, set LastCondition and call Run to go on. delayFlag_ tells the timer handler whether
 * the timer ended a plain delay or timed out a wait. The time-of-day wait instead checks the clock
 * once a second with its own QTimer.
 */
#include "base/UserPrompt.h"
#include "comms/line/Comport.h"
#include "script/ScriptTables.h"
#include "script/TScript.h"

#include <QTime>

using namespace ScriptTables;

namespace {

constexpr int maxTriggerText = 255;
constexpr int timeOfDayCheckMs = 1000;
constexpr double msPerDay = 24.0 * 60 * 60 * 1000;

// Capped at 255 characters and converted to Latin-1 before it becomes a trigger.
QByteArray triggerText(const QString &text)
{
    return text.left(maxTriggerText).toLatin1();
}

} // namespace

bool TScript::armTimer(std::uint16_t ticks)
{
    timerTrigger_ = port_->addTimerTrigger();
    // A zero handle means the port gave no timer; a nonzero handle is kept even if arming fails,
    // so removeTriggers can drop it.
    return timerTrigger_ && port_->setTimerTrigger(timerTrigger_, ticks, true);
}

void TScript::removeTriggers()
{
    if (port_) {
        for (int &handle : dataTriggers_) {
            if (handle)
                port_->removeTrigger(handle);
            handle = 0;
        }
        if (timerTrigger_)
            port_->removeTrigger(timerTrigger_);
    }
    // Cleared even when there is no port, so no stale handle can match a later trigger.
    dataTriggers_.fill(0);
    dataTriggerCount_ = 0;
    timerTrigger_ = 0;
}

void TScript::waitFor(const TScriptNode &node)
{
    // With the port closed this wait ends the script, while WAITMULTI and DELAY just return.
    if (!port_->isOpen()) {
        state_ = RunState::Finished;
        return;
    }
    removeTriggers();
    dataTriggers_[0] = port_->addDataTrigger(triggerText(Evaluate(node.Data)), true);
    dataTriggerCount_ = 1;
    // If either trigger cannot be set up, everything is cleared and the script does not wait.
    if (!dataTriggers_[0] || !armTimer(node.Number)) {
        removeTriggers();
        return;
    }
    delayFlag_ = false;
    state_ = RunState::Waiting;
}

void TScript::waitMulti(const TScriptNode &node)
{
    if (!port_->isOpen())
        return;
    removeTriggers();
    // "OK|ERROR" gives two texts; a match on the second sets LastCondition to 2 in onDataTrigger.
    const QStringList texts = Evaluate(node.Data).split(QLatin1Char('|'));
    if (texts.size() > maxWaitTexts)
        return;
    for (const QString &text : texts) {
        const int handle = port_->addDataTrigger(triggerText(text), true);
        dataTriggers_[std::size_t(dataTriggerCount_++)] = handle;
        if (!handle) {
            removeTriggers();
            return;
        }
    }
    if (!armTimer(node.Number)) {
        removeTriggers();
        return;
    }
    delayFlag_ = false;
    state_ = RunState::Waiting;
}

void TScript::delay(const TScriptNode &node)
{
    if (!port_->isOpen()) {
        if (prompt_)
            prompt_->warning(
                QStringLiteral("Must have connection open to delay script. No current connection."));
        return;
    }
    removeTriggers();
    if (!armTimer(node.Number)) {
        removeTriggers();
        return;
    }
    delayFlag_ = true;
    state_ = RunState::Waiting;
}

void TScript::waitForTime(const TScriptNode &node)
{
    const double wanted = node.TimeOfDay;
    timeOfDay_ = std::make_unique<QTimer>();
    connect(timeOfDay_.get(), &QTimer::timeout, this, [this, wanted] {
        // Resumes once the clock passes the wanted fraction of a day: 0.75 is 18:00, reached at 64
        // 800 000 ms.
        if (double(QTime::currentTime().msecsSinceStartOfDay()) / msPerDay < wanted)
            return;
        state_ = RunState::Ready;
        Run();
    });
    timeOfDay_->start(timeOfDayCheckMs);
    state_ = RunState::Waiting;
}

void TScript::ResumeAfterTick()
{
    removeTriggers();
    // A one-tick delay is armed; if that fails, the script is cancelled.
    if (!armTimer(1)) {
        removeTriggers();
        CancelScript();
        return;
    }
    delayFlag_ = true;
}

bool TScript::onTimerTrigger(int handle)
{
    // Handles other than the current timer, such as one from an earlier wait, are not handled
    // here.
    if (!running_ || handle == 0 || handle != timerTrigger_)
        return false;
    removeTriggers();
    // The end of a delay is not a time-out. Otherwise each time-out counts up and becomes Fail
    // once RetryLimit is reached: with RetryLimit 3, the third time-out sets Fail.
    if (delayFlag_) {
        delayFlag_ = false;
    } else {
        ++TimeoutCount;
        LastCondition = TimeoutCount >= RetryLimit ? Fail : Timeout;
    }
    state_ = RunState::Ready;
    Run();
    return true;
}

bool TScript::onDataTrigger(int handle)
{
    if (!running_ || handle == 0)
        return false;
    for (int slot = 0; slot < dataTriggerCount_; ++slot) {
        if (dataTriggers_[std::size_t(slot)] != handle)
            continue;
        removeTriggers();
        // The matched text's position, counting from 1.
        LastCondition = std::int16_t(slot + 1);
        state_ = RunState::Ready;
        // Before the run goes on, so the next wait counts its time-outs afresh.
        TimeoutCount = 0;
        Run();
        return true;
    }
    return false;
}
