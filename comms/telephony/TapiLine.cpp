/*
 * Lends the shared Comport and Modem to a line device chosen from LineDevices, one call at a time,
 * with state_ recording the step. dial() and autoAnswer() open the device's port after saving the
 * port's own settings, claim the modem's call events and send the device's init string. When
 * commandProcessed arrives, they run the Dialer or have the modem answer after two rings. A dial
 * outcome, carrier loss, hang-up, cancel or loss of the port ends in closePort(), which disables
 * the modem, drops the claims, closes the port, restores its settings and returns to Idle.
 */
#include "comms/telephony/TapiLine.h"

#include "comms/line/Comport.h"
#include "comms/line/ComportEvents.h"
#include "comms/modem/Modem.h"

namespace {

// Rings before an incoming call is answered.
constexpr int answerRings = 2;
// The longest closeWhenSent() waits for queued output before closing anyway.
constexpr int drainWaitMs = 1000;

} // namespace

TapiLine::TapiLine(Comport &port, Modem &modem, const QString &homeFolder, QObject *parent)
    : QObject(parent)
    , port_(port)
    , modem_(modem)
    , home_(homeFolder)
    , dialer_(modem)
{
    drainWait_.setSingleShot(true);
    drainWait_.setInterval(drainWaitMs);
    connect(&drainWait_, &QTimer::timeout, this, [this] { closePort(reportClosed_); });
    connect(&dialer_, &Dialer::attemptStarted, this, [this](int attempt, int tries) {
        if (view_)
            view_->setAttempt(attempt, tries);
    });
    connect(&dialer_, &Dialer::statusText, this, &TapiLine::progress);
    connect(&dialer_, &Dialer::retryCountdown, this,
        [this](int seconds) { progress(tr("Next attempt in %1 seconds").arg(seconds)); });
    connect(&dialer_, &Dialer::finished, this, &TapiLine::onDialFinished);
    connect(&modem_, &Modem::commandProcessed, this, &TapiLine::onCommandProcessed);
    connect(&modem_, &Modem::resultText, this, [this](const QString &text) {
        // While dialling, Dialer forwards the results itself; while answering, they are shown from
        // here.
        if (state_ == State::Answering)
            progress(text);
    });
    // A modem unplugged or switched off mid-call ends it as a hang-up would.
    deviceGone_ = port_.events().disconnected.attach(HandlerStage::Watchers, [this](bool closed) {
        if (closed && state_ != State::Idle && state_ != State::Closing) {
            emit logMessage(tr("Line device %1: the port went away").arg(selected_));
            // Closing before the cancel makes onDialFinished() ignore the finished(false) that
            // cancel() emits.
            if (state_ == State::Dialling) {
                state_ = State::Closing;
                dialer_.cancel();
            }
            closePort(true);
        }
        // As a watcher it lets the other handlers see the disconnect too.
        return false;
    });
}

TapiLine::~TapiLine() = default;

// The modem's call events while the device has the port: the device answers
// them and reports its own, and nobody else sees them.
void TapiLine::claimModemEvents()
{
    ModemEvents &events = modem_.events();
    // Cleared first so a reopen never stacks a second set of claims.
    modemClaims_.clear();
    // connected and lineSpeed are swallowed, because the device reports connection through
    // onDialFinished() or onAnswered().
    modemClaims_.push_back(events.connected.attach(HandlerStage::Claim, [] { return true; }));
    modemClaims_.push_back(events.lineSpeed.attach(HandlerStage::Claim, [](qint64) { return true; }));
    modemClaims_.push_back(events.answered.attach(HandlerStage::Claim, [this] {
        onAnswered();
        return true;
    }));
    modemClaims_.push_back(events.carrierLost.attach(HandlerStage::Claim, [this] {
        onCarrierLost();
        return true;
    }));
}

void TapiLine::onAnswered()
{
    // An answered call outside Answering is still swallowed by the claim, but changes nothing.
    if (state_ != State::Answering)
        return;
    state_ = State::Connected;
    showStatus(false);
    events_.connected.dispatch();
}

void TapiLine::onCarrierLost()
{
    if (state_ != State::Connected)
        return;
    emit logMessage(tr("Line device %1: the far end hung up").arg(selected_));
    closePort(true);
}

LineDevices TapiLine::lineDevices() const
{
    return LineDevices(home_, override_);
}

QStringList TapiLine::devices() const
{
    QStringList problems;
    QStringList names;
    for (const LineDeviceEntry &device : lineDevices().devices(&problems))
        names << device.name;
    // Emitting a signal needs a non-const object.
    for (const QString &problem : problems)
        emit const_cast<TapiLine *>(this)->logMessage(problem);
    return names;
}

bool TapiLine::selectDevice(const QString &name)
{
    if (name.isEmpty()) {
        selected_.clear();
        return true;
    }
    // Only usable devices can be selected, and the name is kept as listed.
    for (const QString &device : devices()) {
        if (device.compare(name, Qt::CaseInsensitive) == 0) {
            selected_ = device;
            return true;
        }
    }
    return false;
}

QString TapiLine::selectedDevice() const
{
    return selected_;
}

void TapiLine::setMaxAttempts(int attempts)
{
    maxAttempts_ = qMax(1, attempts);
}

int TapiLine::maxAttempts() const
{
    return maxAttempts_;
}

void TapiLine::setRetryWait(int seconds)
{
    retryWait_ = qMax(0, seconds);
}

int TapiLine::retryWait() const
{
    return retryWait_;
}

void TapiLine::setStatusView(CallProgressView *view)
{
    view_ = view;
}

void TapiLine::showStatus(bool visible)
{
    if (view_)
        view_->showProgress(visible);
}

void TapiLine::progress(const QString &text)
{
    if (view_)
        view_->setProgressText(text);
}

std::optional<LineDeviceEntry> TapiLine::openSelected()
{
    if (state_ != State::Idle) {
        emit logMessage(tr("Line device %1 is busy with another call").arg(selected_));
        return std::nullopt;
    }
    // The entry is reread at each open, so file edits since selection apply.
    const auto device = selected_.isEmpty() ? std::nullopt : lineDevices().entry(selected_);
    if (!device)
        emit logMessage(tr("No line device selected"));
    // failed is dispatched for a missing selection as well as for an open failure.
    if (!device || !openDevice(*device)) {
        events_.failed.dispatch();
        return std::nullopt;
    }
    return device;
}

void TapiLine::dial(const QString &number)
{
    const auto device = openSelected();
    if (!device)
        return;
    number_ = number;
    dialer_.setNumber(number);
    dialer_.setMaxTries(maxAttempts_);
    // Settings are copied per call, so changing them mid-call affects the next call.
    dialer_.setRetrySeconds(retryWait_);
    if (view_) {
        view_->setCall(device->name, number);
        view_->setAttempt(0, maxAttempts_);
    }
    showStatus(true);
    initialise(*device, State::InitForDial);
}

void TapiLine::autoAnswer()
{
    const auto device = openSelected();
    if (!device)
        return;
    number_.clear();
    if (view_)
        view_->setCall(device->name, QString());
    initialise(*device, State::InitForAnswer);
}

bool TapiLine::openDevice(const LineDeviceEntry &device)
{
    const QString path = lineDevices().devicePath(device.port);
    if (path.isEmpty()) {
        emit logMessage(tr("Line device %1: no such port %2").arg(device.name, device.port));
        return false;
    }
    // Saved before any change so that restorePort() can undo an open failure or a close.
    savedPath_ = port_.devicePath();
    savedComNumber_ = port_.comNumber();
    savedBaud_ = port_.serialSettings().baud;
    port_.setDeviceLayer(DeviceLayer::Serial);
    // A COM number goes through the port's own ComDevice<n> mapping.
    bool isNumber = false;
    const int comNumber = device.port.toInt(&isNumber);
    if (isNumber)
        port_.setComNumber(comNumber);
    else
        port_.setDevicePath(path);
    // A baud of 0 keeps the port's current baud.
    if (device.baud > 0)
        port_.setBaud(device.baud);
    try {
        port_.open();
    } catch (const ComportError &error) {
        QString reason = error.message();
        if (error.code() == ComportCode::PermissionDenied && !reason.contains(QLatin1String("dialout")))
            reason += tr("; you may need to be a member of the dialout group");
        emit logMessage(tr("Line device %1: cannot open %2: %3").arg(device.name, path, reason));
        restorePort();
        return false;
    }
    claimModemEvents();
    modem_.setEnabled(true);
    events_.portOpened.dispatch();
    return true;
}

void TapiLine::initialise(const LineDeviceEntry &device, State next)
{
    state_ = next;
    // Without an init string, the next step starts at once, with no commandProcessed to wait for.
    if (device.init.isEmpty()) {
        afterInit();
        return;
    }
    progress(tr("Initializing modem"));
    // A command time-out also raises commandProcessed, so the call goes ahead even if init gets no
    // answer.
    modem_.sendCommand(device.init);
}

void TapiLine::afterInit()
{
    if (state_ == State::InitForDial) {
        state_ = State::Dialling;
        dialer_.run();
    } else if (state_ == State::InitForAnswer) {
        state_ = State::Answering;
        progress(tr("Waiting for call"));
        modem_.answerAfter(answerRings);
    }
}

void TapiLine::onCommandProcessed()
{
    if (state_ == State::InitForDial || state_ == State::InitForAnswer)
        afterInit();
    else if (state_ == State::HangingUp)
        closePort(true);
}

void TapiLine::onDialFinished(bool connected)
{
    // Only a dial still under way counts; cancel and port loss set Closing first.
    if (state_ != State::Dialling)
        return;
    showStatus(false);
    if (connected) {
        state_ = State::Connected;
        events_.connected.dispatch();
        return;
    }
    emit logMessage(tr("Line device %1: the call to %2 failed").arg(selected_, number_));
    closeWhenSent(false);
    // failed is dispatched once the close has started, which may still be waiting for output to
    // drain.
    events_.failed.dispatch();
}

void TapiLine::cancelCall()
{
    switch (state_) {
    case State::Idle:
    case State::HangingUp:
    case State::Closing:
        return;
    case State::Connected:
        // The port closes when onCommandProcessed() sees the hang-up's completion.
        state_ = State::HangingUp;
        progress(tr("Hanging up"));
        modem_.hangup();
        return;
    case State::Dialling:
        state_ = State::Closing;
        dialer_.cancel();
        closeWhenSent(true);
        return;
    case State::InitForDial:
    case State::InitForAnswer:
    case State::Answering:
        // No call is up yet, so the port closes without a hang-up.
        closeWhenSent(true);
        return;
    }
}

void TapiLine::cancelFromStatus()
{
    cancelCall();
    // cancelled is dispatched even when there was nothing to cancel.
    events_.cancelled.dispatch();
}

void TapiLine::closeWhenSent(bool reportClosed)
{
    state_ = State::Closing;
    reportClosed_ = reportClosed;
    if (port_.outBuffUsed() == 0) {
        closePort(reportClosed);
        return;
    }
    // Whichever comes first, the drain or the one-second timer, closes the port; closePort()
    // disconnects and stops the other.
    drained_ = connect(&port_, &Comport::outputDrained, this, [this] { closePort(reportClosed_); });
    drainWait_.start();
}

void TapiLine::closePort(bool reportClosed)
{
    // Without this, a later drain could close the port a second time.
    disconnect(drained_);
    drainWait_.stop();
    modem_.setEnabled(false);
    modemClaims_.clear();
    port_.close();
    restorePort();
    state_ = State::Idle;
    showStatus(false);
    if (reportClosed)
        events_.portClosed.dispatch();
}

void TapiLine::restorePort()
{
    // The COM number goes first; the path is set only if it still differs afterwards.
    port_.setComNumber(savedComNumber_);
    if (port_.devicePath() != savedPath_)
        port_.setDevicePath(savedPath_);
    port_.setBaud(savedBaud_);
}
