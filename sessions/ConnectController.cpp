/*
 * Starts a connection for the session state's current phonebook entry and takes it down again.
 * DoDialer picks the emulations and then, from the entry's fields, either the modem path or a TCP
 * client or server. On the modem path, dialModem decides between a COM port and a line device, has
 * SetComm set the port up for that choice, and then hands the dial to modem_ or lineDevice_.
 * Hangup1Click tears down a modem call through hangupModem and handles every other kind inline.
 * The constructor forwards the shared ConnectionSteps signals and gives the redial settings to
 * both the dialer and the line device.
 */
#include "sessions/ConnectController.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/Version.h"
#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Dialer.h"
#include "comms/telephony/TapiLine.h"
#include "comms/transfer/ProtocolEngine.h"
#include "sessions/EntryEditorFields.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SessionState.h"

namespace {

// A Port field of "0" or "-1" means a line device; any other value, for example "3", names a COM
// port.
bool viaLineDevice(const PhonebookEntry &entry)
{
    const QString port = entry.get(PhoneField::Port);
    return port == QLatin1String("0") || port == QLatin1String("-1");
}

} // namespace

ConnectController::ConnectController(SessionParts parts, QObject *parent)
    : QObject(parent)
    , parts_(parts)
{
    // These signal-to-signal connections pass on what ConnectionSteps reports, whichever class
    // raised it.
    connect(&steps_, &ConnectionSteps::connectSound, this, &ConnectController::connectSound);
    connect(&steps_, &ConnectionSteps::disconnectSound, this, &ConnectController::disconnectSound);
    connect(&steps_, &ConnectionSteps::connectionLost, this, &ConnectController::connectionLost);
    connect(&steps_, &ConnectionSteps::dialNextRequested, this, &ConnectController::dialNextRequested);

    // The redial settings; a dial queue of several entries tries each once
    // per pass and puts them back when it ends.
    const int retries = parts_.settings.read(Setting::Retries);
    const int wait = parts_.settings.read(Setting::WaitTime);
    parts_.dialer.setMaxTries(retries);
    parts_.dialer.setRetrySeconds(wait);
    parts_.tapi.setMaxAttempts(retries);
    parts_.tapi.setRetryWait(wait);
}

void ConnectController::DoDialer()
{
    const PhonebookEntry &entry = parts_.state.currentEntry();
    QString key = entry.get(PhoneField::Key);
    // An entry with no Key field gets the "ANSI" keyboard emulation.
    if (key.isEmpty())
        key = QStringLiteral("ANSI");
    emit emulationsChosen(key, numberOr(entry.get(PhoneField::Term), 1));

    // A Contype of "0" is a modem entry, and an AA of "1" makes it wait for a call rather than
    // dial. Any other Contype is TCP: a Wmode of "0" dials out as a client, and any other value
    // waits as a server.
    if (entry.get(PhoneField::Contype) == QLatin1String("0")) {
        const bool answer = entry.get(PhoneField::AA) == QLatin1String("1");
        parts_.state.setConnectionKind(answer ? ConnectionKind::ModemAnswer : ConnectionKind::ModemDial);
        dialModem();
        return;
    }
    if (entry.get(PhoneField::Wmode) == QLatin1String("0"))
        tcp_.dialClient();
    else
        tcp_.dialServer();
}

// A modem entry on a COM port, or on a line device when its port is 0 or -1.
void ConnectController::dialModem()
{
    SessionState &state = parts_.state;
    // The entry is copied rather than referenced, because it is stored again into the state
    // further down.
    const PhonebookEntry entry = state.currentEntry();
    parts_.view.clearTerminal();
    // viaTapi has to be set before SetComm, which chooses its branch from it.
    state.setViaTapi(viaLineDevice(entry));
    parts_.port.setDeviceLayer(DeviceLayer::Serial);
    parts_.log.write(QStringLiteral("Before SetComm"));
    SetComm();
    parts_.log.write(QStringLiteral("Done SetComm"));
    // The entry is stored again under its own Name field as the session name.
    state.setCurrentEntry(entry, entry.get(PhoneField::Name));
    // SetLine runs only on the COM-port path; a line device goes straight to its dial.
    if (!state.viaTapi())
        modem_.SetLine();
    if (state.viaTapi())
        lineDevice_.dial(steps_.answerMode());
    else
        modem_.dial(steps_.answerMode());
}

void ConnectController::SetComm()
{
    TLog &log = parts_.log;
    Comport &port = parts_.port;
    const PhonebookEntry &entry = parts_.state.currentEntry();
    log.write(QStringLiteral("SetCom"));
    if (parts_.state.viaTapi()) {
        const QString device = entry.get(PhoneField::Device);
        log.write(QStringLiteral("TAPI Connect. Device=") + device);
        // A device name that matches nothing is only logged, and setup goes on with the port
        // settings below.
        if (!parts_.tapi.selectDevice(device))
            log.write(QStringLiteral("No line device named ") + device);
    } else {
        const QString number = entry.get(PhoneField::Port);
        // A Port field that is not a number gives 0 from toInt.
        port.setComNumber(number.toInt());
        log.write(QStringLiteral("Port=") + number);
        // An empty name clears any line-device selection left from an earlier call.
        parts_.tapi.selectDevice(QString());
        log.write(QStringLiteral("Non TAPI connect. Port #%1").arg(port.comNumber()));
    }
    // The port's TAPI mode follows the same viaTapi choice as the branch above; both buffer
    // thresholds are then set to zero and logged.
    port.setTapiMode(parts_.state.viaTapi());
    port.setBufferFull(0);
    port.setBufferResume(0);
    log.write(QStringLiteral("Buffer Full=%1").arg(port.bufferFull()));
    log.write(QStringLiteral("Buffer Resume=%1").arg(port.bufferResume()));
}

void ConnectController::Hangup1Click()
{
    TLog &log = parts_.log;
    log.write(QStringLiteral("Hanging up"));
    // The log line is written even when offline; nothing else runs then.
    if (!parts_.state.online())
        return;
    MainView &view = parts_.view;
    view.DisplayTerm(QStringLiteral("\x0f"));
    view.setCaption(Tarnex::applicationTitle());
    const ConnectionKind kind = parts_.state.connectionKind();
    if (kind == ConnectionKind::ModemDial || kind == ConnectionKind::ModemAnswer) {
        // Both modem kinds, dialling and answering, hang up through hangupModem; every other kind
        // is torn down in the branch below.
        modem_.dropDialAfterInit();
        hangupModem();
    } else {
        log.write(QStringLiteral("pConType=%1").arg(int(kind)));
        // A running transfer is cancelled and the script is stopped before the triggers and
        // logging are removed and the port is closed.
        if (parts_.engine.inProgress()) {
            log.write(QStringLiteral("Canceling protocol"));
            parts_.engine.cancel();
        }
        if (parts_.state.scriptRunning()) {
            log.write(QStringLiteral("Stopping script"));
            steps_.stopScript();
        }
        steps_.RemoveTriggers();
        parts_.logging.StopLogging();
        steps_.Shutofflights();
        parts_.port.close();
        log.write(QStringLiteral("Port closed"));
        view.setLinePanel(QStringLiteral("Offline"));
        view.setStatusPanel(QStringLiteral("Not Connected"));
        // Restores the abort-on-no-carrier option that was switched off while the TCP or direct
        // connection lasted.
        steps_.restoreAbortNoCarrier();
        parts_.state.setOnline(false);
    }
    view.setCaption(Tarnex::applicationTitle());
}

void ConnectController::hangupModem()
{
    MainView &view = parts_.view;
    SessionState &state = parts_.state;
    // The buttons are disabled while hanging up and enabled again at the end.
    view.DisableBtns(false);
    view.DisplayTerm(QStringLiteral("\r\nAttempting to unhook.   Please wait.\r\n"));
    if (state.scriptRunning()) {
        parts_.log.write(QStringLiteral("Stopping script"));
        steps_.stopScript();
    }
    // The entry is kept but its session name is cleared.
    state.setCurrentEntry(state.currentEntry(), QString());
    if (state.viaTapi())
        lineDevice_.hangup();
    else
        modem_.hangup();
    parts_.lights.lightsOut();
    state.setOnline(false);
    // With the kind set to None, a later DoDialer starts fresh.
    state.setConnectionKind(ConnectionKind::None);
    view.DisableBtns(true);
}
