#pragma once

#include "comms/events/HandlerChain.h"
#include "comms/keyboard/KeyEmu.h"
#include "comms/screen/Termemu.h"
#include "comms/terminal/CaptureFile.h"

#include <QByteArray>
#include <QObject>

class Comport;

// The terminal session on the line: the screen emulator, the keyboard emulator and the capture.
// It reads what the line delivers at the window stage of the data chain and sends keys, the
// emulator's replies and nothing else to the line. A view shows its screen and turns key presses
// into bytes through its keyboard emulator.
//
// An inactive session neither shows received data nor sends; text written with writeText() is
// always shown.
class TerminalSession : public QObject {
    Q_OBJECT
public:
    explicit TerminalSession(Comport &port, QObject *parent = nullptr);

    Termemu &termemu() { return emu_; }
    const Termemu &termemu() const { return emu_; }
    KeyEmu &keyEmu() { return keys_; }
    const KeyEmu &keyEmu() const { return keys_; }
    ScreenModel &screen() { return emu_.screen(); }
    const ScreenModel &screen() const { return emu_.screen(); }

    // Bytes from the line: captured, then shown (only while active).
    void receive(const QByteArray &bytes);
    // A program notice, shown as if received, control characters interpreted; not captured.
    void writeText(const QByteArray &bytes);
    // Typed bytes for the line (only while active); with half duplex they are shown too.
    void send(const QByteArray &bytes);

    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    // Local echo: what is typed is shown too.
    void setHalfDuplex(bool on) { halfDuplex_ = on; }
    bool halfDuplex() const { return halfDuplex_; }
    // While on, a B+ start sequence in the received bytes ends what is shown: bPlusStarted().
    void setBPlusDetection(bool on) { emu_.setBPlusDetection(on); }
    bool bPlusDetection() const { return emu_.bPlusDetection(); }

    void setCaptureFile(const QString &name) { capture_.setFileName(name); }
    QString captureFile() const { return capture_.fileName(); }
    // Off, Overwrite or Append; false (and captureError) when the file cannot be opened.
    bool setCapture(CaptureFile::Mode mode);
    CaptureFile::Mode captureMode() const { return capture_.mode(); }

signals:
    void captureError(const QString &message);
    // A B+ start sequence arrived; following holds the received bytes after it, not shown.
    void bPlusStarted(char trigger, const QByteArray &following);

private:
    void feed(const QByteArray &bytes);

    Comport &port_;
    Termemu emu_;
    KeyEmu keys_;
    CaptureFile capture_;
    HandlerRegistration reader_;
    char bPlusTrigger_ = 0;
    bool active_ = false;
    bool halfDuplex_ = false;
};
