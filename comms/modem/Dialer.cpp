/*
 * Runs a dial with retries on top of Modem. run() resets the counters and starts the first
 * attempt, and each attempt dials through the modem. The modem's connected and connectFailed
 * signals count only while dialling_ is set, and they lead to finish() or onFailed(). onFailed()
 * either ends the run or schedules the next attempt, at once or through the one-second timer whose
 * countDown() starts it at zero. finish() clears the state, stops the timer, emits finished and
 * then dispatches the chain, so signal receivers see the outcome before chain handlers.
 */
#include "comms/modem/Dialer.h"

#include "comms/modem/Modem.h"

Dialer::Dialer(Modem &modem, QObject *parent)
    : QObject(parent)
    , modem_(modem)
{
    retryTimer_.setInterval(1000);
    connect(&retryTimer_, &QTimer::timeout, this, &Dialer::countDown);
    // The dialling_ guard drops modem results that arrive between attempts, during the retry
    // countdown or after a cancel.
    connect(&modem_, &Modem::resultText, this, [this](const QString &text) {
        if (dialling_)
            emit statusText(text);
    });
    connect(&modem_, &Modem::connected, this, [this] {
        if (dialling_)
            finish(true);
    });
    connect(&modem_, &Modem::connectFailed, this, [this](const QString &result) {
        if (dialling_)
            onFailed(result);
    });
}

Dialer::~Dialer() = default;

void Dialer::setNumber(const QString &number)
{
    number_ = number;
}

QString Dialer::number() const
{
    return number_;
}

void Dialer::setMaxTries(int tries)
{
    // At least one attempt: setMaxTries(0) gives 1.
    maxTries_ = qMax(1, tries);
}

int Dialer::maxTries() const
{
    return maxTries_;
}

void Dialer::setRetrySeconds(int seconds)
{
    retrySeconds_ = qMax(0, seconds);
}

int Dialer::retrySeconds() const
{
    return retrySeconds_;
}

bool Dialer::isRunning() const
{
    return running_;
}

bool Dialer::wasCancelled() const
{
    return cancelled_;
}

void Dialer::run()
{
    // A second run() during a run is ignored, so the attempt count is not reset mid-run.
    if (running_)
        return;
    running_ = true;
    cancelled_ = false;
    attempt_ = 0;
    startAttempt();
}

void Dialer::startAttempt()
{
    ++attempt_;
    dialling_ = true;
    emit attemptStarted(attempt_, maxTries_);
    emit statusText(tr("Dialing %1").arg(number_));
    modem_.dial(number_);
}

void Dialer::onFailed(const QString &result)
{
    dialling_ = false;
    // An empty result is the modem's dial time-out.
    if (result.isEmpty())
        emit statusText(tr("No answer from the modem"));
    // Without a dial tone or with a command the modem refuses, another try fails the same way.
    const bool hopeless = result == QLatin1String("NO DIALTONE") || result == QLatin1String("ERROR");
    // With maxTries 3, failed attempts 1 and 2 schedule retries, and a failed attempt 3 (attempt_
    // 3 >= 3) ends the run.
    if (hopeless || attempt_ >= maxTries_) {
        finish(false);
        return;
    }
    // With retrySeconds 5, the countdown emits 5 now, then 4, 3, 2, 1, 0 a second apart, and the
    // attempt starts at 0.
    countdown_ = retrySeconds_;
    emit retryCountdown(countdown_);
    if (countdown_ == 0)
        startAttempt();
    else
        retryTimer_.start();
}

void Dialer::countDown()
{
    emit retryCountdown(--countdown_);
    if (countdown_ > 0)
        return;
    retryTimer_.stop();
    startAttempt();
}

void Dialer::cancel()
{
    if (!running_)
        return;
    // During a countdown there is no dial to interrupt; finish() stops the timer.
    if (dialling_)
        modem_.cancelDial();
    emit statusText(tr("Cancelled"));
    // Set before finish() so finished handlers already read wasCancelled() as true.
    cancelled_ = true;
    finish(false);
}

void Dialer::finish(bool connected)
{
    running_ = false;
    dialling_ = false;
    retryTimer_.stop();
    emit finished(connected);
    finishedEvents_.dispatch(connected);
}
