/*
 * Runs quick connections. DirectBtnClick chains three dialogs: quickSelect picks a serial port or
 * TCP host, quickParameters sets the serial line, and quickOpen opens it, with each choice saved
 * back to the settings store. openDirect opens a serial port given as a COM number or device path
 * without any dialog. After a serial open with an init string, quickOpen arms a port timer
 * trigger, and the handler attached in the constructor sends the string when it fires.
 * initStringTimer_ holds that single pending handle, or 0 when none is pending.
 */
#include "sessions/QuickConnect.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"
#include "comms/line/Comport.h"
#include "comms/line/HostResolver.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Modem.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/DeviceList.h"
#include "sessions/LoggingOptions.h"
#include "sessions/QuickConnectDialogs.h"
#include "sessions/SerialLineSetup.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"
#include "sessions/StartupCommand.h"
#include "sessions/TcpConnect.h"
#include "sessions/TelnetFirewall.h"

namespace {

// These are the values of Setting::DefaultQType for the two kinds the select dialog offers.
constexpr int serialKind = 2;
constexpr int tcpKind = 3;

// Init and dial commands the user cleared are stored as a back-quote.
QString shownCommand(const QString &stored)
{
    // shownCommand and storedCommand undo each other. A stored back-quote shows as an empty field,
    // and an empty field is stored back as the back-quote.
    return stored == QLatin1String(Setting::emptyModemCommand) ? QString() : stored;
}
QString storedCommand(const QString &shown)
{
    return shown.isEmpty() ? QString::fromLatin1(Setting::emptyModemCommand) : shown;
}

} // namespace

QuickConnect::QuickConnect(ConnectionSteps &steps, TcpConnect &tcp, QObject *parent)
    : QObject(parent)
    , steps_(steps)
    , tcp_(tcp)
    , parts_(steps.parts())
{
    // The handler claims only the pending init-string timer. The zero test keeps it from claiming
    // handle 0 while no timer is pending.
    handlers_.push_back(parts_.port.events().timerTrigger.attach(HandlerStage::Window, [this](int handle) {
        if (handle != initStringTimer_ || handle == 0)
            return false;
        initStringTimerFired(handle);
        return true;
    }));
    // When the connection steps drop their triggers, a pending init-string timer goes with them.
    connect(&steps_, &ConnectionSteps::triggersRemoved, this, &QuickConnect::removeInitStringTimer);
}

bool QuickConnect::openDirect(const LineSpec &line)
{
    Comport &port = parts_.port;
    parts_.logging.StopLogging();
    port.close();
    port.setDeviceLayer(DeviceLayer::Serial);
    if (line.device.isEmpty())
        port.setComNumber(line.comNumber);
    else
        port.setDevicePath(line.device);
    port.setBaud(line.serial.baud);
    try {
        port.open();
    } catch (const ComportError &error) {
        parts_.log.write(QStringLiteral("Open failed: ") + error.message());
        // On failure, logging stays stopped, the port stays closed and the caller gets false.
        return false;
    }
    parts_.logging.StartLogging();
    parts_.view.setTerminalActive(true);
    parts_.state.setOnline(true);
    // The banner names the port by its device path or, without one, by number, e.g. "Connected to
    // COM 3  9600".
    const QString name = line.device.isEmpty() ? QString::number(line.comNumber) : line.device;
    parts_.view.DisplayTerm(QStringLiteral("Connected to COM %1  %2").arg(name).arg(line.serial.baud));
    parts_.state.setConnectionKind(ConnectionKind::Direct);
    parts_.state.setViaTapi(false);
    steps_.DisplayCom();
    steps_.SaveAbortNoCarrierState();
    steps_.Postopen();
    return true;
}

void QuickConnect::DirectBtnClick()
{
    TLog &log = parts_.log;
    Comport &port = parts_.port;
    SessionState &state = parts_.state;
    MainView &view = parts_.view;
    log.write(QStringLiteral("Direct connect"));
    // Only an online socket connection is dropped here. An open serial port is left for the layer
    // check further down.
    if (state.online() && port.deviceLayer() == DeviceLayer::Socket) {
        if (!parts_.prompt.confirm(QStringLiteral("You are online. Disconnect?")))
            return;
        parts_.logging.StopLogging();
        port.close();
        log.write(QStringLiteral("Hard closing port"));
        state.setOnline(false);
        view.setTerminalActive(false);
    }
    int kind = parts_.settings.read(Setting::DefaultQType);
    // Selection is skipped when the port is open and the kind is serial, so that port goes
    // straight to its parameters. quickSelect may change kind to the user's pick.
    if ((!port.isOpen() || kind == tcpKind) && !quickSelect(kind))
        return;
    // Cleared so an init string from an earlier quick connect is not sent again. Only a completed
    // quickParameters sets it anew.
    initString_.clear();
    if (kind == serialKind && !quickParameters())
        return;
    const DeviceLayer layer = kind == serialKind ? DeviceLayer::Serial : DeviceLayer::Socket;
    if (port.isOpen() && port.deviceLayer() != layer) {
        if (!parts_.prompt.askYesNo(
                QStringLiteral("You are about to switch device layers with an open connection. Continue?")))
            return;
        view.setTerminalActive(true);
        parts_.lights.setMonitoring(false);
        parts_.logging.StopLogging();
        port.close();
        state.setOnline(false);
    }
    if (!quickOpen(kind))
        return;
    // quickOpen has already called markConnected, so this leaves the connect time as it set it.
    state.setOnline(true);
}

// "Select comport": false when cancelled or the host cannot be found.
bool QuickConnect::quickSelect(int &kind)
{
    SettingsStore &settings = parts_.settings;
    Comport &port = parts_.port;
    if (parts_.Getdevices)
        parts_.Getdevices();
    const QList<DeviceEntry> ports = parts_.devices.comPorts();
    ComportChoice choice;
    choice.kind = kind;
    choice.address = settings.read(Setting::DefIP);
    choice.port = settings.read(Setting::DefPort);
    choice.comNumber = settings.read(Setting::DefCom).toInt();
    const bool accepted = parts_.quickDialogs.selectComport(choice, ports);
    // The picked kind is stored even on cancel, so the dialog reopens with it.
    kind = choice.kind;
    settings.write(Setting::DefaultQType, kind);
    if (!accepted)
        return false;
    parts_.logging.StopLogging();
    if (kind == tcpKind) {
        QString address = choice.address;
        // With the firewall in use, the typed address is kept unresolved. armFirewall later takes
        // it from the port as the log-in target.
        if (!parts_.firewall.use) {
            port.setSocketAddress(QStringLiteral("0"));
            if (StartupCommand::isHostName(choice.address)) {
                const std::optional<QString> found = tcp_.Lookup(choice.address);
                // A failed lookup ends the step without the Cannot connect warning. Only an
                // unresolved result shows that warning.
                if (!found)
                    return false;
                address = *found;
            }
        }
        if (address == HostResolver::unresolved) {
            tcp_.Showcant();
            return false;
        }
        port.setSocketAddress(address);
        port.setSocketPort(choice.port);
    }
    parts_.log.write(QStringLiteral("IP=") + port.socketAddress());
    parts_.log.write(QStringLiteral("Port=") + port.socketPort());
    // The typed address is saved, not the looked-up one, so a host name stays a name in the
    // settings.
    settings.write(Setting::DefIP, choice.address);
    settings.write(Setting::DefPort, choice.port);
    // With no COM ports listed, the default is saved as 0, and only a positive number is set on
    // the port.
    const int number = ports.isEmpty() ? 0 : choice.comNumber;
    settings.write(Setting::DefCom, QString::number(number));
    if (number > 0)
        port.setComNumber(number);
    return true;
}

// "Comport parameters": false when cancelled.
bool QuickConnect::quickParameters()
{
    SettingsStore &settings = parts_.settings;
    ComportParameters line;
    line.baudIndex = settings.read(Setting::DBaud);
    line.parity = settings.read(Setting::DParity);
    line.dataBitsIndex = settings.read(Setting::DDBits);
    line.stopBitsIndex = settings.read(Setting::DSBits);
    line.dtrDsr = settings.read(Setting::DDtr);
    line.rtsCts = settings.read(Setting::DRts);
    line.swTransmit = settings.read(Setting::DSwt);
    line.swReceive = settings.read(Setting::DSwr);
    line.xon = settings.read(Setting::DXon);
    line.xoff = settings.read(Setting::DXoff);
    line.init = shownCommand(settings.read(Setting::DInit));
    line.dialCommand = shownCommand(settings.read(Setting::DCmd));
    if (!parts_.quickDialogs.comportParameters(line))
        return false;
    settings.write(Setting::DBaud, line.baudIndex);
    settings.write(Setting::DParity, line.parity);
    settings.write(Setting::DDBits, line.dataBitsIndex);
    settings.write(Setting::DSBits, line.stopBitsIndex);
    settings.write(Setting::DDtr, line.dtrDsr);
    settings.write(Setting::DRts, line.rtsCts);
    settings.write(Setting::DSwt, line.swTransmit);
    settings.write(Setting::DSwr, line.swReceive);
    settings.write(Setting::DXon, line.xon);
    settings.write(Setting::DXoff, line.xoff);
    settings.write(Setting::DInit, storedCommand(line.init));
    settings.write(Setting::DCmd, storedCommand(line.dialCommand));
    Comport &port = parts_.port;
    port.setBufferFull(0);
    port.setBufferResume(0);
    SerialLineSetup::apply(port, parts_.log, line, QStringLiteral("SFC=BOTH"));
    parts_.log.write(QStringLiteral("Init=") + line.init);
    // The init string is kept for quickOpen, which sends it on a timer after the serial line
    // opens.
    initString_ = line.init;
    return true;
}

// Opens the chosen line; false (with the warning) when it cannot be opened.
bool QuickConnect::quickOpen(int kind)
{
    TLog &log = parts_.log;
    Comport &port = parts_.port;
    SessionState &state = parts_.state;
    MainView &view = parts_.view;
    const bool serial = kind == serialKind;
    port.setDeviceLayer(serial ? DeviceLayer::Serial : DeviceLayer::Socket);
    log.write(QStringLiteral("DeviceLayer=%1").arg(int(port.deviceLayer())));
    // A serial line starts as ModemDial and is changed to Direct once the port is open. A TCP
    // quick connect is Direct from the start.
    state.setConnectionKind(serial ? ConnectionKind::ModemDial : ConnectionKind::Direct);
    state.setViaTapi(false);
    if (!serial)
        view.DisplayTerm(QStringLiteral("\r\nAttempting connect"));
    port.setSocketMode(SocketMode::Client);
    log.write(QStringLiteral("Opening connection"));
    // armFirewall must follow the address set in quickSelect, because it saves the port's current
    // address as the firewall log-in target.
    if (!serial)
        tcp_.armFirewall();
    state.setHangupPending(false);
    // A serial port that is already open is reused without being reopened.
    if (!port.isOpen()) {
        try {
            port.open();
        } catch (const ComportError &error) {
            log.write(QStringLiteral("Exception Failed connect"));
            log.write(error.message());
            parts_.prompt.warning(QStringLiteral("Error opening port\n") + error.message());
            return false;
        }
    }
    parts_.logging.StartLogging();
    state.markConnected();
    if (serial)
        parts_.lights.setMonitoring(true);
    view.setTerminalActive(true);
    // The keyboard emulation is applied here by its controller.
    steps_.armTransferTriggers();
    // A TCP line is finished here. The status texts, caption and init string that follow apply to
    // serial lines only.
    if (!serial)
        return true;
    steps_.SaveAbortNoCarrierState();
    state.setConnectionKind(ConnectionKind::Direct);
    parts_.modem.setEnabled(true);
    const int number = port.comNumber();
    view.DisplayTerm(QStringLiteral("Connected to Comport %1\r\n").arg(number));
    view.setStatusPanel(QStringLiteral("Direct connected to Com %1").arg(number));
    steps_.DisplayCom();
    const QString name = parts_.devices.displayName(number);
    // The caption uses the device list's name for the port or, when there is none, the device
    // path.
    view.setCaption(name.isEmpty() ? port.devicePath() : name);
    if (!initString_.isEmpty()) {
        parts_.lights.lightsOut();
        // Any earlier timer is removed first, so at most one init-string timer is pending and the
        // handler can match its handle.
        removeInitStringTimer();
        initStringTimer_ = port.addTimerTrigger();
        // The string goes out initStringTicks (18) ticks after opening. The status lights stay out
        // until the timer fires.
        port.setTimerTrigger(initStringTimer_, initStringTicks, true);
    }
    return true;
}

void QuickConnect::initStringTimerFired(int handle)
{
    // The trigger is removed and the handle zeroed before sending, so the handler cannot claim
    // this handle again and removeInitStringTimer has nothing left to remove.
    parts_.port.removeTrigger(handle);
    initStringTimer_ = 0;
    parts_.modem.sendCommand(initString_ + QStringLiteral("^m"));
    parts_.lights.setMonitoring(true);
}

void QuickConnect::removeInitStringTimer()
{
    // Zero means nothing is pending, so calling this twice does no harm.
    if (initStringTimer_ == 0)
        return;
    parts_.port.removeTrigger(initStringTimer_);
    initStringTimer_ = 0;
}
