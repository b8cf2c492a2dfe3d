/*
 * Installs a handler for the given signals that writes each signal number as one byte to a
 * non-blocking pipe. A socket notifier on the read end drains the pipe on the event loop and emits
 * caught once per byte. The destructor restores default handling before closing the pipe.
 */
#include "base/SignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write may change errno, and the interrupted code must see its own value again.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
    , signals_(signalNumbers)
{
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::readPipe);
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signals_)
        sigaction(number, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    if (!notifier_)
        return;
    for (const int number : signals_)
        std::signal(number, SIG_DFL);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void SignalPipe::readPipe()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit caught(byte);
}
