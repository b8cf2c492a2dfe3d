/*
 * Wires one terminal session to a port. Line data taken at the window stage of the port's data
 * chain is captured and fed to the screen emulator, typed bytes and emulator replies go out
 * through putBlock, and the emulator's keypad, cursor-key and VT52 mode changes are forwarded to
 * the keyboard emulator. The active flag gates both directions; writeText bypasses it.
 */
#include "comms/terminal/TerminalSession.h"

#include "comms/line/Comport.h"

TerminalSession::TerminalSession(Comport &port, QObject *parent)
    : QObject(parent)
    , port_(port)
{
    // The input is read even while inactive, so it never piles up behind a hidden terminal.
    reader_ = port_.events().data.attach(HandlerStage::Window, [this](const QByteArray &, qint64 waiting) {
        // Every waiting byte is read here, and receive() drops it when inactive, so the port is
        // emptied either way.
        receive(port_.getBlock(waiting));
        return false;
    });
    connect(&emu_, &Termemu::reply, this, [this](const QByteArray &bytes) {
        if (active_)
            port_.putBlock(bytes);
    });
    connect(&emu_, &Termemu::bPlusDetected, this, [this](char trigger) { bPlusTrigger_ = trigger; });
    connect(&emu_, &Termemu::keypadModeChanged, &keys_, &KeyEmu::setKeypadApplication);
    connect(&emu_, &Termemu::cursorKeyModeChanged, &keys_, &KeyEmu::setCursorKeysApplication);
    connect(&emu_, &Termemu::vt52ModeChanged, &keys_, &KeyEmu::setVt52Mode);
}

void TerminalSession::receive(const QByteArray &bytes)
{
    if (!active_)
        return;
    QString error;
    // A capture failure is reported, but the bytes are still shown.
    if (!capture_.write(bytes, &error))
        emit captureError(error);
    feed(bytes);
}

void TerminalSession::writeText(const QByteArray &bytes)
{
    feed(bytes);
}

void TerminalSession::send(const QByteArray &bytes)
{
    if (!active_ || bytes.isEmpty())
        return;
    port_.putBlock(bytes);
    if (halfDuplex_)
        feed(bytes);
}

void TerminalSession::feed(const QByteArray &bytes)
{
    // Cleared first so only a trigger seen during this feed counts. If the emulator stops early,
    // for example after taking 6 of 10 bytes, bytes 6 to 9 go out unshown with bPlusStarted.
    bPlusTrigger_ = 0;
    const int taken = emu_.feed(bytes);
    if (taken < bytes.size() && bPlusTrigger_)
        emit bPlusStarted(bPlusTrigger_, bytes.mid(taken));
}

bool TerminalSession::setCapture(CaptureFile::Mode mode)
{
    QString error;
    if (capture_.setMode(mode, &error))
        return true;
    emit captureError(error);
    return false;
}
