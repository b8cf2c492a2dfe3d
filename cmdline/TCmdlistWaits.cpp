/*
 * Arms the waits that suspend the command list, and runs the case table. Each wait pairs a port
 * timer trigger with an optional data trigger. When either fires, TimerTriggered or DataTriggered
 * finds the wait by handle, removes both its triggers and resumes the list unless it is already
 * running. evaluateCases runs the first case matching the last trigger data.
 */
#include "cmdline/CommandHost.h"
#include "cmdline/TCmdlist.h"
#include "comms/line/Comport.h"

// The waits that suspend the list, and the case table.

namespace {

constexpr int maxTriggerText = 255;

// A word as a whole number; anything else counts as 0.
qint64 numberOrZero(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// ANSI colour sequences (ESC [ ... m) taken out, as the case ranges read them.
QString withoutColours(QString text)
{
    const QString start = QStringLiteral("\x1b[");
    // The search restarts from the front after each removal. When the first 'm' in the text does
    // not follow the sequence start, only the two-character introducer goes, so every pass
    // shortens the text and the loop ends.
    for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start)) {
        const qsizetype m = text.indexOf(u'm');
        if (m > at)
            text.remove(at, m - at + 1);
        else
            text.remove(at, start.size());
    }
    return text;
}

// A key with '..' is an inclusive range read against the data with colours removed: "10..20"
// matches "15" and "20". Any other key must equal the data exactly. Non-numeric bounds or data
// count as 0.
bool caseMatches(const QString &key, const QString &data)
{
    const qsizetype dots = key.indexOf(QStringLiteral(".."));
    if (dots < 0)
        return key == data;
    const qint64 low = numberOrZero(key.left(dots));
    const qint64 high = numberOrZero(key.mid(dots + 2, 255));
    const qint64 value = numberOrZero(withoutColours(data));
    return low <= value && value <= high;
}

} // namespace

int TCmdlist::addTimer(const QString &seconds, qint64 &ticks)
{
    // Whole ticks of 1/18.2 s, truncated towards zero; a huge count is
    // capped (the timer cannot wait longer anyway).
    constexpr qint64 limit = 1'000'000'000;
    const qint64 count = qBound(-limit, numberOrZero(seconds), limit);
    // Five seconds gives 5 * 182 / 10 = 91 ticks; the cap keeps the product well inside qint64.
    ticks = count * 182 / 10;
    const int handle = port_.addTimerTrigger();
    // On failure the trigger is removed, the port's error is shown and 0 is returned, which
    // armWait and armWaitFor take as no wait armed.
    if (!handle || !port_.setTimerTrigger(handle, ticks, true)) {
        port_.removeTrigger(handle);
        host_.DisplayTerm(port_.lastError());
        return 0;
    }
    return handle;
}

bool TCmdlist::armWait(const QString &seconds)
{
    Wait wait;
    wait.timer = addTimer(seconds, wait.ticks);
    if (!wait.timer)
        return false;
    waits_.push_back(wait);
    return true;
}

bool TCmdlist::armWaitFor(const QString &text, const QString &seconds)
{
    Wait wait;
    wait.timer = addTimer(seconds, wait.ticks);
    if (!wait.timer)
        return false;
    wait.text = text.left(maxTriggerText);
    // An empty text matches nothing: only the time ends such a wait.
    if (!wait.text.isEmpty())
        wait.data = port_.addDataTrigger(wait.text.toLatin1(), true);
    waits_.push_back(wait);
    return true;
}

void TCmdlist::removeWait(std::size_t index)
{
    // Copied before the erase, which would invalidate a reference into the vector.
    const Wait wait = waits_[index];
    waits_.erase(waits_.begin() + std::ptrdiff_t(index));
    port_.removeTrigger(wait.timer);
    if (wait.data)
        port_.removeTrigger(wait.data);
}

bool TCmdlist::TimerTriggered(int handle)
{
    for (std::size_t i = 0; i < waits_.size(); ++i) {
        if (waits_[i].timer == handle) {
            removeWait(i);
            if (!running_)
                RunPending();
            return true;
        }
    }
    return false;
}

bool TCmdlist::DataTriggered(int handle)
{
    // Waits without a data trigger hold 0 there, so a 0 handle would match them.
    if (!handle)
        return false;
    for (std::size_t i = 0; i < waits_.size(); ++i) {
        if (waits_[i].data == handle) {
            removeWait(i);
            if (!running_)
                RunPending();
            return true;
        }
    }
    return false;
}

void TCmdlist::addCase(const QString &key, const QString &action)
{
    caseTable_.push_back({key, action});
}

void TCmdlist::evaluateCases()
{
    // The table is taken out whole, so each evaluation empties it whether or not a case matched.
    // Cases added by the action that runs go into a fresh table.
    const std::vector<CaseEntry> table = std::exchange(caseTable_, {});
    for (const CaseEntry &entry : table) {
        if (!caseMatches(entry.key, lastTriggerData_))
            continue;
        RunAction(entry.action.left(255));
        if (!running_)
            RunPending();
        return;
    }
}
