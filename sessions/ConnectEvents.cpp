// The line's events while a TCP or direct connection lasts.
#include "sessions/ConnectController.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/Version.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Modem.h"
#include "comms/transfer/ProtocolEngine.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SessionState.h"
#include "sessions/TelnetFirewall.h"

#include <QDateTime>

namespace {

// Gives text such as "Connected to" followed by the peer's address, a colon and its port number,
// for the status panel.
QString peerText(const Comport &port)
{
    return QStringLiteral("Connected to %1:%2").arg(port.peerAddress()).arg(port.peerPort());
}

} // namespace

// Reports that an outgoing TCP or direct connection came up: the lights, panels and terminal text,
// the abort option switched off, the Last stamp, the connected mark and the connect sound.
void ConnectController::connected()
{
    MainView &view = parts_.view;
    SessionState &state = parts_.state;
    parts_.lights.setDcd(true);
    parts_.lights.setMonitoring(true);
    view.DisplayTerm(QStringLiteral("Connected!"));
    view.setStatusPanel(peerText(parts_.port));
    view.setLinePanel(QStringLiteral("Winsock"));
    SaveAbortNoCarrierState();
    const QString name = state.currentSessionName();
    // The startup script and the session caption are used only when the connection is not Direct,
    // the firewall is not in use and there is a session name.
    if (state.connectionKind() != ConnectionKind::Direct && !parts_.firewall.use && !name.isEmpty()) {
        startScript(startupScript_);
        view.setCaption(Tarnex::applicationTitle() + QStringLiteral("  ") + name);
    }
    stampLastConnect();
    state.markConnected();
    view.focusTerminal();
    emit connectSound();
}

// Does the same as connected for an accepted incoming connection, but without terminal text,
// script, caption, focus or sound.
void ConnectController::accepted()
{
    parts_.lights.setDcd(true);
    parts_.lights.setMonitoring(true);
    parts_.view.setStatusPanel(peerText(parts_.port));
    parts_.view.setLinePanel(QStringLiteral("Winsock"));
    SaveAbortNoCarrierState();
    stampLastConnect();
    parts_.state.markConnected();
}

void ConnectController::stampLastConnect()
{
    SessionState &state = parts_.state;
    if (state.currentSessionName().isEmpty())
        return;
    PhonebookEntry entry = state.currentEntry();
    // The current date and time as text, cut to at most 40 characters, go into the Last field;
    // nothing is stamped when there is no session name.
    entry.set(PhoneField::Last, QDateTime::currentDateTime().toString().left(40));
    state.setCurrentEntry(entry, state.currentSessionName());
}

void ConnectController::disconnected()
{
    SessionState &state = parts_.state;
    const ConnectionKind kind = state.connectionKind();
    // Only TCP client, TCP server and Direct connections are handled, and none of them while the
    // program is exiting.
    if (state.exiting()
        || (kind != ConnectionKind::TcpClient && kind != ConnectionKind::TcpServer
            && kind != ConnectionKind::Direct))
        return;
    // A running transfer is cancelled first, because the line it uses is gone.
    if (parts_.engine.inProgress()) {
        parts_.view.DisplayTerm(QStringLiteral("File transfer canceled due to lost connection."));
        parts_.engine.cancel();
    }
    parts_.lights.setDcd(false);
    parts_.logging.StopLogging();
    parts_.view.setStatusPanel(QStringLiteral("Not connected"));
    parts_.view.setLinePanel(QStringLiteral("Offline"));
    parts_.view.DisplayTerm(QStringLiteral("\r\nDisconnected"));
    state.setOnline(false);
    restoreAbortNoCarrier();
    emit disconnectSound();
    emit connectionLost();
    stopScript();
    RemoveTriggers();
}

void ConnectController::socketError(int code)
{
    parts_.view.DisplayTerm(QStringLiteral("Winsock Error %1").arg(code));
    parts_.logging.StopLogging();
    // The port is not closed at once; closePortTimer_ closes it when it fires.
    closePortTimer_.start();
}

void ConnectController::closePortTimerFired()
{
    parts_.log.write(QStringLiteral("Close port timer fired"));
    parts_.state.setOnline(false);
    parts_.modem.setEnabled(false);
    parts_.port.close();
    parts_.view.DisplayTerm(QStringLiteral("Port has been closed\r\n"));
}

void ConnectController::carrierChanged(int handle)
{
    Comport &port = parts_.port;
    // The carrier trigger is armed again on the DCD mask before the line state is read.
    port.setStatusTrigger(handle, dcdMask, true);
    if (!port.dcd()) {
        // When DCD is off, a line-device connection does not call carrierLost from here.
        if (!parts_.state.viaTapi())
            carrierLost();
        return;
    }
    // When DCD is on, the line is shown and the entry is stamped and written back to the
    // phonebook.
    DisplayCom();
    stampLastConnect();
    writeEntryBack();
}

// The carrier dropped (DCD off, or NO CARRIER from a modem on a line that
// cannot report DCD).
void ConnectController::carrierLost()
{
    stopScript();
    emit disconnectSound();
    parts_.view.setLinePanel(QStringLiteral("Lost Carrier"));
    emit connectionLost();
    if (answerMode()) {
        parts_.view.setStatusPanel(QStringLiteral("Autoanswer Mode"));
        // In answer mode the modem is set to answer again after answerRings rings.
        parts_.modem.answerAfter(answerRings);
    }
}
