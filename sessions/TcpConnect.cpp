/*
 * Makes TCP connections for phonebook entries. dialClient connects out to the entry's host,
 * dialServer listens on the entry's address, and DoAttempt opens a client socket to any address.
 * Port events call connected or accepted when a link comes up. With a telnet firewall configured,
 * armFirewall points the socket at the firewall and remembers the real target. firePacket_ then
 * watches incoming data for the firewall's prompt, which firewallPrompt answers with that target.
 */
#include "sessions/TcpConnect.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "base/Version.h"
#include "comms/line/Comport.h"
#include "comms/line/DataPacket.h"
#include "comms/line/HostResolver.h"
#include "comms/line/StatusLights.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/HostLookup.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"
#include "sessions/StartupCommand.h"
#include "sessions/TelnetFirewall.h"

namespace {

QString peerText(const Comport &port)
{
    return QStringLiteral("Connected to %1:%2").arg(port.peerAddress()).arg(port.peerPort());
}

} // namespace

TcpConnect::TcpConnect(ConnectionSteps &steps, QObject *parent)
    : QObject(parent)
    , steps_(steps)
    , parts_(steps.parts())
{
    ComportEvents &events = parts_.port.events();
    // Both handlers return false, unlike the QuickConnect timer handler, which returns true for
    // the event it handles.
    handlers_.push_back(events.connected.attach(HandlerStage::Window, [this] {
        connected();
        return false;
    }));
    handlers_.push_back(events.accepted.attach(HandlerStage::Window, [this] {
        accepted();
        return false;
    }));
    firePacket_ = new DataPacket(&parts_.port, this);
    firePacket_->setName(QStringLiteral("FirePacket"));
    // A packet runs from "Wing" to "ate>" with both strings included, ending when the end string
    // arrives.
    firePacket_->setStartString("Wing");
    firePacket_->setEndConditions(DataPacket::EndString);
    firePacket_->setEndString("ate>");
    firePacket_->setIncludeStrings(true);
    connect(firePacket_, &DataPacket::packet, this, &TcpConnect::firewallPrompt);
    // The prompt watch is switched off together with the connection steps' triggers.
    connect(&steps_, &ConnectionSteps::triggersRemoved, this, [this] { firePacket_->setEnabled(false); });
}

void TcpConnect::dialClient()
{
    const PhonebookEntry &entry = parts_.state.currentEntry();
    parts_.logging.StopLogging();
    steps_.setStartupScript(entry.get(PhoneField::Script));
    parts_.port.close();
    // The previous address is reset before any lookup. A failed lookup returns before the protocol
    // options are applied.
    parts_.port.setSocketAddress(QStringLiteral("0"));
    const QString host = entry.get(PhoneField::Wip);
    QString address = host;
    // With the firewall in use, the host goes to DoAttempt unresolved, because the firewall is the
    // one given the name.
    if (!parts_.firewall.use && StartupCommand::isHostName(host)) {
        const std::optional<QString> found = Lookup(host);
        if (!found)
            return;
        address = *found;
    }
    if (address == HostResolver::unresolved)
        Showcant();
    else
        DoAttempt(address, entry.get(PhoneField::WPort));
    steps_.applyEntryProtocolOptions();
}

void TcpConnect::dialServer()
{
    const PhonebookEntry &entry = parts_.state.currentEntry();
    Comport &port = parts_.port;
    parts_.logging.StopLogging();
    port.close();
    parts_.view.setTerminalActive(true);
    const QString address = entry.get(PhoneField::Wip);
    const QString service = entry.get(PhoneField::WPort);
    port.setSocketAddress(address);
    port.setSocketPort(service);
    port.setDeviceLayer(DeviceLayer::Socket);
    port.setSocketMode(SocketMode::Server);
    try {
        port.open();
    } catch (const ComportError &error) {
        parts_.log.write(error.message());
        // Any open error shows this same text. The error's own message goes only to the log.
        parts_.view.DisplayTerm(QStringLiteral("Error connecting. Address in use"));
        parts_.view.setTerminalActive(false);
        return;
    }
    parts_.logging.StartLogging();
    parts_.state.setConnectionKind(ConnectionKind::TcpServer);
    parts_.view.DisplayTerm(QStringLiteral("\r\nWaiting for connect on: %1:%2").arg(address, service));
    // The session counts as online while it is only waiting. accepted() resets the connect time
    // when a client arrives.
    parts_.state.setOnline(true);
    parts_.view.setStatusPanel(QStringLiteral("Waiting on %1:%2").arg(address, service));
    parts_.view.setLinePanel(QStringLiteral("Winsock"));
    steps_.armTransferTriggers();
    steps_.applyEntryProtocolOptions();
}

std::optional<QString> TcpConnect::Lookup(const QString &host)
{
    const std::optional<QString> found = parts_.lookup.Lookup(host);
    if (found) {
        // Only successful lookups are recorded, in two lists kept at matching indexes.
        lookupHistory_.hosts << host;
        lookupHistory_.addresses << *found;
    }
    return found;
}

void TcpConnect::Showcant()
{
    parts_.prompt.warning(QStringLiteral("Cannot connect"));
}

void TcpConnect::DoAttempt(const QString &address, const QString &service)
{
    Comport &port = parts_.port;
    parts_.logging.StopLogging();
    port.close();
    port.setDeviceLayer(DeviceLayer::Socket);
    port.setSocketMode(SocketMode::Client);
    port.setSocketAddress(address);
    port.setSocketPort(service);
    // armFirewall is called after the target is set, because it reads the target from the port
    // before redirecting the port.
    armFirewall();
    parts_.view.DisplayTerm(QStringLiteral("Attempting connect to ") + address);
    try {
        port.open();
    } catch (const ComportError &error) {
        // A failed open shows only the error code in the terminal, and logging stays stopped.
        parts_.view.DisplayTerm(QStringLiteral("Winsock Error %1").arg(error.code()));
        parts_.log.write(error.message());
        return;
    }
    parts_.logging.StartLogging();
    // setOnline starts the connect clock here. connected() later resets it through markConnected.
    parts_.state.setOnline(true);
    parts_.view.setTerminalActive(true);
    parts_.state.setConnectionKind(ConnectionKind::TcpClient);
    steps_.armTransferTriggers();
}

// The address set on the port is remembered for the log-in.
void TcpConnect::armFirewall()
{
    const TelnetFirewall &firewall = parts_.firewall;
    if (!firewall.use)
        return;
    Comport &port = parts_.port;
    firewallHost_ = port.socketAddress();
    firewallPort_ = port.socketPort();
    // An empty firewall host means the local machine, 127.0.0.1.
    port.setSocketAddress(firewall.host.isEmpty() ? QStringLiteral("127.0.0.1") : firewall.host);
    port.setSocketPort(firewall.port);
    parts_.log.write(QStringLiteral("Telnet firewall %1:%2 for %3:%4")
                         .arg(port.socketAddress(), port.socketPort(), firewallHost_, firewallPort_));
    // The prompt watch is enabled last, once the target it will send has been saved.
    firePacket_->setEnabled(true);
}

// The firewall prompted: it is told where the user wants to go.
void TcpConnect::firewallPrompt()
{
    // The watch is disabled first, so each armFirewall answers at most one prompt.
    firePacket_->setEnabled(false);
    parts_.port.putString(firewallHost_ + QLatin1Char(':') + firewallPort_ + QLatin1Char('\r'));
    parts_.log.write(QStringLiteral("Firewall log-in to %1:%2").arg(firewallHost_, firewallPort_));
    // Behind a firewall, the startup script starts here, after the log-in, instead of in
    // connected().
    steps_.startStartupScript();
}

void TcpConnect::connected()
{
    MainView &view = parts_.view;
    SessionState &state = parts_.state;
    parts_.lights.setDcd(true);
    parts_.lights.setMonitoring(true);
    view.DisplayTerm(QStringLiteral("Connected!"));
    view.setStatusPanel(peerText(parts_.port));
    view.setLinePanel(QStringLiteral("Winsock"));
    steps_.SaveAbortNoCarrierState();
    const QString name = state.currentSessionName();
    // The script and caption apply only to a named session that is not Direct and not behind the
    // firewall. quickOpen marks a TCP quick connect Direct.
    if (state.connectionKind() != ConnectionKind::Direct && !parts_.firewall.use && !name.isEmpty()) {
        steps_.startStartupScript();
        view.setCaption(Tarnex::applicationTitle() + QStringLiteral("  ") + name);
    }
    steps_.stampLastConnect();
    state.markConnected();
    view.focusTerminal();
    emit steps_.connectSound();
}

// This is the listening side's counterpart of connected(). It sets the lights, panels, connect
// stamp and connect time, but shows no terminal text, starts no script, sets no caption and plays
// no sound.
void TcpConnect::accepted()
{
    parts_.lights.setDcd(true);
    parts_.lights.setMonitoring(true);
    parts_.view.setStatusPanel(peerText(parts_.port));
    parts_.view.setLinePanel(QStringLiteral("Winsock"));
    steps_.SaveAbortNoCarrierState();
    steps_.stampLastConnect();
    parts_.state.markConnected();
}
