/*
 * Events reach the port's handlers through a queue. post appends an event and either dispatches at
 * once or schedules a single queued dispatch. dispatch drains the queue in order, unless a
 * dispatch is already running or events are held. Received data is split at data-trigger matches,
 * stored into the input and handed through the data handler stages. waitForString either runs a
 * nested event loop or reads the device directly with events held, and restores the outer waiter
 * and hold count when it ends. Any handler may destroy the port, so each step checks a QPointer
 * before touching members again.
 */
#include "base/Ticks.h"
#include "comms/events/NestedLoop.h"
#include "comms/line/Comport.h"
#include "comms/line/LineDevice.h"
#include "comms/line/TextMatcher.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QScopeGuard>

// Events: collected in order, delivered one at a time through the chains;
// triggers; waiting for text.

template <typename Call> void Comport::guarded(Call &&call)
{
    // An exception thrown by a handler is turned into a HandlerFailed failure here. It does not
    // unwind through the dispatch loop.
    try {
        call();
    } catch (const std::exception &error) {
        fail(ComportCode::HandlerFailed,
            tr("An event handler failed: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        fail(ComportCode::HandlerFailed, tr("An event handler failed"));
    }
}

// ---- events ----

void Comport::post(Event event, bool now)
{
    queue_.push_back(std::move(event));
    if (now)
        dispatch();
    else
        scheduleDispatch();
}

void Comport::scheduleDispatch()
{
    // Only one queued dispatch is pending at a time. The flag is cleared inside the lambda before
    // dispatching, so events posted during that dispatch can schedule another one.
    if (dispatchPosted_)
        return;
    dispatchPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            dispatchPosted_ = false;
            dispatch();
        },
        Qt::QueuedConnection);
}

void Comport::dispatch()
{
    // A handler that posts with now set during a dispatch only appends to the queue, and the
    // running loop picks the event up. While holdEvents_ is nonzero nothing is delivered; the
    // scheduleDispatch at the end of a held wait resumes delivery.
    if (dispatching_ || holdEvents_)
        return;
    QPointer<Comport> alive(this);
    // Cleared on every way out, unless a handler destroyed the port.
    const auto clear = qScopeGuard([this, alive] {
        if (alive)
            dispatching_ = false;
    });
    dispatching_ = true;
    // The alive check after this call covers the port being destroyed during it.
    handInUnread();
    if (!alive)
        return;
    // holdEvents_ is checked again before each event, so a handler that starts a direct wait stops
    // delivery part way. The remaining events stay queued in their order.
    while (!queue_.empty() && !holdEvents_) {
        Event event = std::move(queue_.front());
        queue_.pop_front();
        deliver(event);
        if (!alive)
            return;
    }
}

void Comport::deliver(Event &event)
{
    switch (event.type) {
    case EventType::Data:
        // queuedInput_ counts data bytes still sitting in the queue. It drops on delivery
        // whichever path takes the bytes.
        queuedInput_ -= event.bytes.size();
        if (event.handle == returnedInput)
            deliverReturned(event.bytes);
        else
            deliverData(event.bytes);
        break;
    case EventType::Trigger:
        // The trigger may have been removed after the event was posted; a stale handle is dropped
        // silently.
        if (triggers_.contains(event.handle))
            fireTrigger(event.kind, event.handle);
        break;
    case EventType::OutputFree:
        if (triggers_.contains(event.handle))
            fireTrigger(TriggerKind::Status, event.handle);
        break;
    case EventType::Drained:
        // Drained is only announced if the output is still empty at delivery, since more may have
        // been queued after posting.
        if (outBuffUsed() == 0)
            guarded([&] { emit outputDrained(); });
        break;
    case EventType::Connected:
        events_.connected.dispatch();
        break;
    case EventType::Accepted:
        events_.accepted.dispatch();
        break;
    case EventType::Negotiated:
        guarded([&] { emit telnetNegotiated(); });
        break;
    case EventType::Disconnected: {
        // A handler of openChanged can destroy the port. openChanged is only emitted for a nonzero
        // handle, and the disconnected handlers are told whether the handle was nonzero.
        QPointer<Comport> alive(this);
        if (event.handle)
            guarded([&] { emit openChanged(false); });
        if (alive)
            events_.disconnected.dispatch(event.handle != 0);
        break;
    }
    case EventType::Error:
        events_.error.dispatch(event.handle, event.message);
        break;
    }
}

// Data up to each trigger match is stored before the trigger fires, so a
// handler that claims the input (an automatic download) gets what follows.
void Comport::deliverData(const QByteArray &bytes)
{
    QPointer<Comport> alive(this);
    qsizetype from = 0;
    // With no data triggers the whole piece is stored in one go. Otherwise bytes are fed one at a
    // time until a trigger fires. Example: "abcOKde" with a trigger on "OK" stores "abcOK" and
    // fires the trigger, then the next pass stores "de".
    while (from < bytes.size()) {
        std::vector<int> fired;
        qsizetype end = from;
        if (!triggers_.hasDataTriggers())
            end = bytes.size();
        while (end < bytes.size() && fired.empty())
            fired = triggers_.feed(bytes[end++]);
        store(bytes.mid(from, end - from));
        if (!alive)
            return;
        from = end;
        for (int handle : fired) {
            // An earlier handler in the same list may have removed this trigger.
            if (triggers_.contains(handle))
                fireTrigger(TriggerKind::Data, handle);
            if (!alive)
                return;
        }
    }
}

void Comport::store(const QByteArray &bytes)
{
    QPointer<Comport> alive(this);
    guarded([&] { emit received(bytes); });
    if (!alive)
        return;
    // When the Claim stage reports true, the bytes are not added to input_ and only the Watchers
    // stage sees them. Otherwise they are appended first, and the stages from Waits to Watchers
    // run with the new input size.
    if (events_.data.dispatchStages(HandlerStage::Claim, HandlerStage::Claim, bytes, input_.size())) {
        if (alive)
            events_.data.dispatchStages(HandlerStage::Watchers, HandlerStage::Watchers, bytes, input_.size());
        return;
    }
    input_.append(bytes);
    events_.data.dispatchStages(HandlerStage::Waits, HandlerStage::Watchers, bytes, input_.size());
}

void Comport::fireTrigger(TriggerKind kind, int handle)
{
    if (kind == TriggerKind::Data)
        events_.dataTrigger.dispatch(handle);
    else if (kind == TriggerKind::Timer)
        events_.timerTrigger.dispatch(handle);
    else
        events_.statusTrigger.dispatch(handle);
}

// ---- triggers ----

int Comport::addDataTrigger(const QByteArray &text, bool ignoreCase)
{
    // Errors thrown by the table become a port failure, and 0 is returned in place of a handle.
    try {
        return triggers_.addData(text, ignoreCase);
    } catch (const ComportError &error) {
        fail(error.code(), error.message());
        return 0;
    }
}

int Comport::addTimerTrigger()
{
    try {
        return triggers_.addTimer();
    } catch (const ComportError &error) {
        fail(error.code(), error.message());
        return 0;
    }
}

int Comport::addStatusTrigger(StatusTriggerType type)
{
    try {
        return triggers_.addStatus(type);
    } catch (const ComportError &error) {
        fail(error.code(), error.message());
        return 0;
    }
}

bool Comport::setTimerTrigger(int handle, qint64 ticks, bool active)
{
    // A handle that is not a timer trigger yields the result of fail.
    return triggers_.setTimer(handle, ticks, active)
        || fail(ComportCode::BadSetting, tr("%1 is not a timer trigger").arg(handle));
}

bool Comport::setStatusTrigger(int handle, int value, bool active)
{
    // The current modem lines become the trigger's baseline, so only later changes fire it.
    // Without a device the baseline is 0.
    if (!triggers_.setStatus(handle, value, active, device_ ? device_->modemLines().value_or(0) : 0))
        return fail(ComportCode::BadSetting, tr("%1 is not a status trigger").arg(handle));
    lastModemLines_ = device_ ? device_->modemLines().value_or(0) : 0;
    updateModemPolling();
    // An output-free trigger armed while there is room already fires.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued, so the handlers run after this call returns. outputFree disarms what it
            // returns, which makes the trigger fire once per arming.
            for (int fired : triggers_.outputFree(outBuffFree()))
                post({EventType::OutputFree, TriggerKind::Status, fired, {}, {}}, true);
        },
        Qt::QueuedConnection);
    return true;
}

void Comport::removeTrigger(int handle)
{
    triggers_.remove(handle);
    updateModemPolling();
}

// ---- waiting ----

bool Comport::waitForString(const QByteArray &text, qint64 ticks, bool yield, bool ignoreCase)
{
    // A closed port or empty text fails at once, without waiting.
    if (!isOpen() || text.isEmpty())
        return false;
    Waiter waiter{TextMatcher(text, ignoreCase)};
    // Waits can nest; the outer waiter comes back when this one ends.
    Waiter *outer = std::exchange(waiter_, &waiter);
    QPointer<Comport> alive(this);
    const int held = holdEvents_;
    // The wait's state is put back on every way out, unless the port is gone.
    const auto restore = qScopeGuard([this, alive, outer, held] {
        if (alive) {
            waiter_ = outer;
            holdEvents_ = held;
        }
    });
    QDeadlineTimer deadline(Ticks::toMs(ticks), Qt::PreciseTimer);
    if (yield) {
        NestedLoop loop(this);
        waiter.loop = &loop;
        loop.quitOn(this, &Comport::openChanged);
        if (!loop.run(qMax<qint64>(0, deadline.remainingTime())))
            return waiter.matched;
    } else {
        // No event loop: the device is read directly and events are held
        // until the wait is over.
        // The input-buffer limit holds here too: once the buffer is full
        // nothing more can be read, and the wait is over.
        ++holdEvents_;
        // The direct wait ends on a match, the deadline, loss of the device, or a full input
        // buffer. Each read takes at most the room left. Output is pumped every round, since this
        // loop blocks the event loop.
        while (!waiter.matched && !deadline.hasExpired() && device_ && inputRoom() > 0) {
            // The timeout is at least 1 ms, so a nearly expired deadline still makes one real
            // wait.
            if (device_->waitForInput(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                while (device_ && device_->hasInput() && inputRoom() > 0 && !pull(inputRoom()).isEmpty()) { }
            pumpOutput();
        }
        // Once the buffer is full, readingStopped_ stays set.
        readingStopped_ = readingStopped_ || inputRoom() <= 0;
        --holdEvents_;
        // Events held during the wait are delivered on the next turn of the event loop.
        scheduleDispatch();
    }
    return waiter.matched;
}

void Comport::processCommunications()
{
    // Input that is ready now is read. Otherwise only queued events are delivered.
    if (device_ && device_->waitForInput(0))
        readDevice();
    else
        dispatch();
}
