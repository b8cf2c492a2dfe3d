/*
 * Does the work that every kind of connection shares once its line is open. The constructor
 * attaches handlers for the port's disconnect, error and status-trigger events at the Window
 * stage; these lead to disconnected, socketError and carrierChanged, which end or update the
 * connection whatever its kind. Postopen sets up one DCD trigger and the transfer triggers, and
 * RemoveTriggers takes them out again. Scripts, transfer triggers and protocol options go through
 * optional callbacks in SessionParts. The abort-on-no-carrier option is saved once and restored
 * once, with a flag between the two calls.
 */
#include "sessions/ConnectionSteps.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Modem.h"
#include "comms/telephony/TapiLine.h"
#include "comms/transfer/ProtocolEngine.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"
#include "sessions/store/RecordStore.h"

#include <QDateTime>

ConnectionSteps::ConnectionSteps(SessionParts &parts, QObject *parent)
    : QObject(parent)
    , parts_(parts)
{
    // Both timers are single-shot, so each start gives exactly one delayed call.
    closePortTimer_.setSingleShot(true);
    closePortTimer_.setInterval(closePortDelayMs);
    connect(&closePortTimer_, &QTimer::timeout, this, &ConnectionSteps::closePortTimerFired);
    scriptTimer_.setSingleShot(true);
    scriptTimer_.setInterval(scriptDelayMs);
    connect(&scriptTimer_, &QTimer::timeout, this, [this] { startScript(startupScript_); });
    ComportEvents &events = parts_.port.events();
    // The registrations are kept in handlers_ for the object's whole life.
    handlers_.push_back(events.disconnected.attach(HandlerStage::Window, [this](bool) {
        disconnected();
        return false;
    }));
    handlers_.push_back(events.error.attach(HandlerStage::Window, [this](int code, const QString &) {
        socketError(code);
        return false;
    }));
    handlers_.push_back(events.statusTrigger.attach(HandlerStage::Window, [this](int handle) {
        // Only the carrier trigger that Postopen added is handled; before Postopen, or after
        // RemoveTriggers, carrierTrigger_ is 0 and every status trigger returns false.
        if (handle != carrierTrigger_ || handle == 0)
            return false;
        carrierChanged(handle);
        return true;
    }));
}

void ConnectionSteps::Postopen()
{
    TLog &log = parts_.log;
    log.write(QStringLiteral("Entering Post open"));
    // Any earlier carrier trigger is removed first, so a second Postopen still leaves just one.
    if (carrierTrigger_ != 0)
        parts_.port.removeTrigger(carrierTrigger_);
    carrierTrigger_ = parts_.port.addStatusTrigger(StatusTriggerType::ModemStatus);
    parts_.port.setStatusTrigger(carrierTrigger_, dcdMask, true);
    log.write(QStringLiteral("Added DCD trigger #%1").arg(carrierTrigger_));
    armTransferTriggers();
    // On a line device the startup script is neither read from the entry nor started here.
    if (!parts_.state.viaTapi()) {
        log.write(QStringLiteral("Startup script=") + startupScript_);
        startupScript_ = parts_.state.currentEntry().get(PhoneField::Script);
        if (answerMode()) {
            log.write(QStringLiteral("Answer mode, running script: ") + startupScript_);
            // An answering entry runs its script at once; a dialled call can start it later
            // through startStartupScriptSoon.
            startScript(startupScript_);
        }
    }
    parts_.lights.setMonitoring(true);
    log.write(QStringLiteral("Monitoring lights on"));
    parts_.view.focusTerminal();
}

void ConnectionSteps::RemoveTriggers()
{
    parts_.log.write(QStringLiteral("Entering RemoveTriggers"));
    // Zero means no trigger is set, so calling RemoveTriggers twice is harmless.
    if (carrierTrigger_ != 0) {
        parts_.port.removeTrigger(carrierTrigger_);
        carrierTrigger_ = 0;
    }
    // triggersRemoved is emitted before the transfer-trigger callback runs.
    emit triggersRemoved();
    if (parts_.removeTransferTriggers)
        parts_.removeTransferTriggers();
}

void ConnectionSteps::startScript(const QString &path)
{
    // Each forwarding method does nothing when its callback in SessionParts is empty.
    if (parts_.StartScr)
        parts_.StartScr(path);
}

void ConnectionSteps::stopScript()
{
    if (parts_.stopScript)
        parts_.stopScript();
}

void ConnectionSteps::armTransferTriggers()
{
    if (parts_.armTransferTriggers)
        parts_.armTransferTriggers();
}

void ConnectionSteps::applyEntryProtocolOptions()
{
    if (parts_.ApplyEntryProtocolOptions)
        parts_.ApplyEntryProtocolOptions();
}

void ConnectionSteps::SaveAbortNoCarrierState()
{
    // Only the first call since the last restore saves the value. For example, with the option
    // true, two calls in a row still save true, and the second does not overwrite it with the
    // false set by the first.
    if (!abortNoCarrierSaved_) {
        savedAbortNoCarrier_ = parts_.engine.options().abortNoCarrier;
        abortNoCarrierSaved_ = true;
    }
    parts_.engine.options().abortNoCarrier = false;
}

void ConnectionSteps::restoreAbortNoCarrier()
{
    // Without a saved value the option is left as it is.
    if (!abortNoCarrierSaved_)
        return;
    parts_.engine.options().abortNoCarrier = savedAbortNoCarrier_;
    abortNoCarrierSaved_ = false;
}

void ConnectionSteps::DisplayCom()
{
    const Comport &port = parts_.port;
    // A line device is shown by its selected device name.
    if (parts_.state.viaTapi()) {
        parts_.view.setLinePanel(parts_.tapi.selectedDevice());
        return;
    }
    if (!port.isOpen() || port.deviceLayer() != DeviceLayer::Serial)
        return;
    const QString path = port.devicePath();
    // Shows "Com 3" for COM number 3; with number 0 the device path follows "Com " instead.
    parts_.view.setLinePanel(
        QStringLiteral("Com ") + (port.comNumber() > 0 ? QString::number(port.comNumber()) : path));
}

void ConnectionSteps::Shutofflights()
{
    parts_.lights.setMonitoring(false);
    parts_.lights.lightsOut();
}

void ConnectionSteps::ShowAutoAnswer()
{
    parts_.view.clearTerminal();
    parts_.view.DisplayTerm(QStringLiteral("Waiting for call\r\n"));
    parts_.view.setStatusPanel(QStringLiteral("Auto Answer mode"));
}

bool ConnectionSteps::answerMode() const
{
    return parts_.state.connectionKind() == ConnectionKind::ModemAnswer;
}

void ConnectionSteps::stampLastConnect()
{
    SessionState &state = parts_.state;
    if (state.currentSessionName().isEmpty())
        return;
    PhonebookEntry entry = state.currentEntry();
    entry.set(PhoneField::Last, QDateTime::currentDateTime().toString().left(40));
    state.setCurrentEntry(entry, state.currentSessionName());
}

void ConnectionSteps::writeEntryBack()
{
    const SessionState &state = parts_.state;
    const QString name = state.currentEntry().get(PhoneField::Name);
    // Only an entry that is already in the phonebook is updated; a store error is logged and not
    // passed on.
    if (name.isEmpty() || !parts_.phonebook.exists(name))
        return;
    try {
        parts_.phonebook.update(name, state.currentEntry());
    } catch (const StoreError &error) {
        parts_.log.write(QStringLiteral("Phonebook not updated: ") + error.message());
    }
}

void ConnectionSteps::carrierLost()
{
    stopScript();
    emit disconnectSound();
    parts_.view.setLinePanel(QStringLiteral("Lost Carrier"));
    emit connectionLost();
    if (answerMode()) {
        parts_.view.setStatusPanel(QStringLiteral("Autoanswer Mode"));
        // Puts the modem back to answering after answerRings rings, so an answering entry waits
        // for the next call.
        parts_.modem.answerAfter(answerRings);
    }
}

// The line closed itself while a TCP or direct connection lasted.
void ConnectionSteps::disconnected()
{
    SessionState &state = parts_.state;
    const ConnectionKind kind = state.connectionKind();
    // The steps run only for TCP client, TCP server and Direct connections, and not while the
    // program is exiting.
    if (state.exiting()
        || (kind != ConnectionKind::TcpClient && kind != ConnectionKind::TcpServer
            && kind != ConnectionKind::Direct))
        return;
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

void ConnectionSteps::socketError(int code)
{
    parts_.view.DisplayTerm(QStringLiteral("Winsock Error %1").arg(code));
    parts_.logging.StopLogging();
    // The port is closed when closePortTimer_ fires, closePortDelayMs after the error.
    closePortTimer_.start();
}

void ConnectionSteps::closePortTimerFired()
{
    parts_.log.write(QStringLiteral("Close port timer fired"));
    parts_.state.setOnline(false);
    parts_.modem.setEnabled(false);
    parts_.port.close();
    parts_.view.DisplayTerm(QStringLiteral("Port has been closed\r\n"));
}

void ConnectionSteps::carrierChanged(int handle)
{
    Comport &port = parts_.port;
    // The trigger is armed again before DCD is read, so the next change is reported too.
    port.setStatusTrigger(handle, dcdMask, true);
    if (!port.dcd()) {
        // DCD off on a line device is not treated as carrier loss here.
        if (!parts_.state.viaTapi())
            carrierLost();
        return;
    }
    DisplayCom();
    stampLastConnect();
    writeEntryBack();
}
