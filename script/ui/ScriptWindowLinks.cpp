/*
 * Connects a running script's terminal and file-send calls to the window's Terminal session and
 * BinarySend. send keeps the completion callback, and the sender's finished signal calls it once.
 */
#include "script/ui/ScriptWindowLinks.h"

#include "comms/ui/Terminal.h"
#include "transfer/BinarySend.h"

#include <utility>

ScriptWindowLinks::ScriptWindowLinks(
    Terminal &terminal, BinarySend &sender, std::function<bool()> appendCapture)
    : terminal_(terminal)
    , sender_(sender)
    , appendCapture_(std::move(appendCapture))
{
    // exchange clears done_ before the call, so each send's callback runs at most once and can
    // itself start another send.
    connect(&sender_, &BinarySend::finished, this, [this] {
        if (done_)
            std::exchange(done_, nullptr)();
    });
}

void ScriptWindowLinks::display(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?'.
    terminal_.session().writeText(text.toLatin1());
}

void ScriptWindowLinks::setCapture(bool on)
{
    // When capture turns on, the window's Append option chooses between appending and overwriting.
    if (!on)
        terminal_.session().setCapture(CaptureFile::Mode::Off);
    else
        terminal_.session().setCapture(
            appendCapture_() ? CaptureFile::Mode::Append : CaptureFile::Mode::Overwrite);
}

void ScriptWindowLinks::setCaptureFile(const QString &path)
{
    terminal_.session().setCaptureFile(path);
}

void ScriptWindowLinks::clearWindow()
{
    terminal_.clearScreen();
}

void ScriptWindowLinks::clearBuffer()
{
    terminal_.clearScreenAndBuffer();
}

bool ScriptWindowLinks::isActive() const
{
    return terminal_.session().isActive();
}

void ScriptWindowLinks::setActive(bool active)
{
    terminal_.session().setActive(active);
}

void ScriptWindowLinks::send(const QString &path, std::function<void()> done)
{
    done_ = std::move(done);
    sender_.start(path);
}

void ScriptWindowLinks::cancel()
{
    sender_.cancel();
}
