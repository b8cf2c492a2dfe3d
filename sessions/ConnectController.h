#pragma once

#include "comms/events/HandlerChain.h"
#include "comms/line/LineSpec.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/DialQueue.h"
#include "sessions/LineDeviceConnect.h"
#include "sessions/ModemConnect.h"
#include "sessions/QuickConnect.h"
#include "sessions/SessionParts.h"
#include "sessions/TcpConnect.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

// Brings connections up and takes them down: hands each to the class of
// its kind (a modem on a COM port or on a line device, a TCP client or
// server, a quick direct connection), runs the dial queue, and passes on
// what they report. The terminal's data flows through the port's data
// chain at the window stage.
class ConnectController : public QObject {
    Q_OBJECT
public:
    explicit ConnectController(SessionParts parts, QObject *parent = nullptr);

    // A serial port opened from the command line (a COM number or a device
    // path); false when it cannot be opened (the reason is in the log).
    bool openDirect(const LineSpec &line) { return quick_.openDirect(line); }
    // Connects the session state's current entry according to its kind.
    void DoDialer();
    // Connects the port as a TCP client to address and port (a number or a
    // service name).
    void DoAttempt(const QString &address, const QString &port) { tcp_.DoAttempt(address, port); }
    // Ends the connection.
    void Hangup1Click();
    // Quick connect to a serial port or a TCP host chosen in the dialogs.
    void DirectBtnClick() { quick_.DirectBtnClick(); }
    // Dials the named phonebook entries one after another (the phonebook's
    // "dial" with its selection in list order).
    void dialEntries(const QStringList &names) { dialQueue_.dialEntries(names); }
    // The next entry of the dial queue after a failed dial.
    void DialNext() { dialQueue_.DialNext(); }
    // Resolves host through the look-up window: the address, "0.0.0.0" when
    // it cannot be resolved, nothing when the user cancelled.
    std::optional<QString> Lookup(const QString &host) { return tcp_.Lookup(host); }
    // The error box for a host that cannot be reached.
    void Showcant() { tcp_.Showcant(); }

    // The startup script of the current connection.
    QString startupScript() const { return steps_.startupScript(); }
    // A script named on the command line, from the script folder.
    void runNamedScript(const QString &name) { steps_.startScript(name); }
    const LookupHistory &lookupHistory() const { return tcp_.lookupHistory(); }

signals:
    // A session from an entry asks for these emulations (a keyboard
    // emulation name and a terminal emulation number, 1 to 5).
    void emulationsChosen(const QString &keyEmulation, int terminalEmulation);
    // The connection came up or went down: the event sounds.
    void connectSound();
    void disconnectSound();
    // The line dropped while the exit-on-disconnect option may apply (the
    // window closes then, as with the Exit button).
    void connectionLost();
    // A dial of the queue failed: MsgDialNext is to be posted.
    void dialNextRequested();

private:
    void dialModem();
    void SetComm();
    void hangupModem();

    SessionParts parts_;
    ConnectionSteps steps_{parts_};
    TcpConnect tcp_{steps_};
    QuickConnect quick_{steps_, tcp_};
    DialQueue dialQueue_{steps_, [this] { DoDialer(); }};
    ModemConnect modem_{steps_, dialQueue_, [this] { Hangup1Click(); }};
    LineDeviceConnect lineDevice_{steps_, dialQueue_};
};
