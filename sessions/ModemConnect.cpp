/*
 * Handles modem entries on a COM port. dial opens the port, starts logging and sends the entry's
 * init string, then either sets the modem to answer or hands the number to the dialler. When an
 * init string was sent, the dial waits until the modem reports the command processed. The modem
 * and dialler events attached in the constructor carry the result: dialFinished closes the port
 * after a failed or cancelled dial, and modemIsConnected completes a call. hangup either drops the
 * line and closes the port at once, or sends a hang-up command and leaves modemCommandProcessed to
 * finish the teardown.
 */
#include "sessions/ModemConnect.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "base/Version.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Dialer.h"
#include "comms/modem/Modem.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/DialQueue.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SerialLineSetup.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"

ModemConnect::ModemConnect(
    ConnectionSteps &steps, DialQueue &queue, std::function<void()> hangup, QObject *parent)
    : QObject(parent)
    , steps_(steps)
    , queue_(queue)
    , parts_(steps.parts())
    , hangup_(std::move(hangup))
{
    // While a line device has the modem it claims the call events; the
    // command completions come here whoever drives the modem.
    ModemEvents &events = parts_.modem.events();
    // Every handler runs its member and returns false. The registrations stay in handlers_ for the
    // object's lifetime.
    handlers_.push_back(events.connected.attach(HandlerStage::Window, [this] {
        modemConnected();
        return false;
    }));
    handlers_.push_back(events.lineSpeed.attach(HandlerStage::Window, [this](qint64 bps) {
        modemLineSpeed(bps);
        return false;
    }));
    handlers_.push_back(events.answered.attach(HandlerStage::Window, [this] {
        modemIsConnected();
        return false;
    }));
    handlers_.push_back(events.carrierLost.attach(HandlerStage::Window, [this] {
        modemCarrierLost();
        return false;
    }));
    handlers_.push_back(events.commandProcessed.attach(HandlerStage::Window, [this](int data) {
        modemCommandProcessed(data);
        return false;
    }));
    handlers_.push_back(
        parts_.dialer.finishedEvents().attach(HandlerStage::Window, [this](bool connectedNow) {
            dialFinished(connectedNow);
            return false;
        }));
}

void ModemConnect::SetLine()
{
    parts_.log.write(QStringLiteral("SetLine"));
    SerialLineSetup::apply(parts_.port, parts_.log, SerialLineSetup::fromEntry(parts_.state.currentEntry()),
        QStringLiteral("SFC=Both"));
}

bool ModemConnect::InitTheModem()
{
    const QString init = parts_.state.currentEntry().get(PhoneField::Init);
    parts_.log.write(QStringLiteral("Init Cmd: ") + init);
    // An empty init string sends nothing and returns false, so dial runs the dialler at once.
    if (init.isEmpty())
        return false;
    parts_.modem.sendCommand(init + QStringLiteral("^M"));
    return true;
}

void ModemConnect::dial(bool answer)
{
    SessionState &state = parts_.state;
    MainView &view = parts_.view;
    Comport &port = parts_.port;
    const PhonebookEntry &entry = state.currentEntry();
    // A port that fails to open throws ComportError. The session is reset to no connection kind
    // and nothing else is started.
    try {
        port.open();
    } catch (const ComportError &error) {
        parts_.log.write(QStringLiteral("Open failed: ") + error.message());
        parts_.prompt.warning(QStringLiteral("Error opening port\n") + error.message());
        state.setConnectionKind(ConnectionKind::None);
        return;
    }
    // Logging starts right after the port opens, before any modem command.
    parts_.logging.StartLogging();
    view.setTerminalActive(true);
    view.clearTerminal();
    const QString number = entry.get(PhoneField::Port);
    view.DisplayTerm(QStringLiteral("Connected to Comport %1\r\n").arg(number));
    view.setStatusPanel(QStringLiteral("Direct connected to Com ") + number);
    steps_.DisplayCom();
    view.focusTerminal();
    steps_.Postopen();
    parts_.modem.setEnabled(true);
    if (answer) {
        steps_.ShowAutoAnswer();
        InitTheModem();
        parts_.modem.answerAfter(ConnectionSteps::answerRings);
        steps_.applyEntryProtocolOptions();
        // Waiting for a call is a session on the line: it can be hung up.
        state.setOnline(true);
        return;
    }
    const bool initSent = InitTheModem();
    const QString phone = entry.get(PhoneField::Phone);
    // An entry with no phone number is marked connected without the dialler ever running.
    if (phone.isEmpty()) {
        // Without a number the modem line is a terminal session.
        state.markConnected();
        steps_.applyEntryProtocolOptions();
        return;
    }
    QString dialCommand = entry.get(PhoneField::DialCmd);
    if (dialCommand.isEmpty())
        dialCommand = QStringLiteral("ATDT");
    parts_.modem.setDialCommand(dialCommand);
    parts_.dialer.setNumber(phone);
    view.setToolBarEnabled(false);
    view.DisableBtns(false);
    // A modem takes no command until it has answered the one before.
    if (initSent)
        dialAfterInit_ = true;
    else
        parts_.dialer.run();
}

// The dial-progress window's outcome.
void ModemConnect::dialFinished(bool connectedNow)
{
    MainView &view = parts_.view;
    if (connectedNow) {
        modemIsConnected();
        view.DisableBtns(true);
        view.setCaption(Tarnex::applicationTitle() + QStringLiteral("  ")
            + parts_.state.currentEntry().get(PhoneField::Name));
        view.setToolBarEnabled(true);
        steps_.applyEntryProtocolOptions();
        return;
    }
    // A cancelled dial skips modemConnectFailed, so neither the hangup callback runs nor the next
    // queued entry is requested. The port is closed either way.
    const bool cancelled = parts_.dialer.wasCancelled();
    if (!cancelled)
        modemConnectFailed();
    view.DisableBtns(true);
    steps_.Shutofflights();
    parts_.modem.setEnabled(false);
    steps_.RemoveTriggers();
    parts_.port.flushInBuffer();
    parts_.port.flushOutBuffer();
    parts_.logging.StopLogging();
    parts_.port.close();
    view.setToolBarEnabled(true);
    view.DisplayTerm(QStringLiteral("Disconnected."));
    view.setLinePanel(QStringLiteral("Offline"));
    view.setStatusPanel(QStringLiteral("Not Connected"));
    view.setCaption(Tarnex::applicationTitle());
    parts_.state.setOnline(false);
    parts_.state.setConnectionKind(ConnectionKind::None);
}

void ModemConnect::hangup()
{
    SessionState &state = parts_.state;
    Comport &port = parts_.port;
    MainView &view = parts_.view;
    state.setOnline(false);
    parts_.log.write(QStringLiteral("Serial connect. Closing"));
    // A line that cannot report the carrier (a pseudo-terminal) may still
    // hold a call; one that cannot drop DTR hangs up by command.
    const std::optional<int> lines = port.modemLines();
    // No modem-line reading counts as carrier present. Example: a reading with the DCD bit clear
    // skips the modem hang-up entirely, and the port closes directly.
    const bool carrier = !lines || (*lines & ConnectionSteps::dcdMask) != 0;
    bool byCommand = false;
    if (carrier && port.isOpen()) {
        // Example: with a hang-up command other than DTR, or with no line reading, byCommand is
        // true and hangupPending makes modemCommandProcessed finish the teardown. With DTR on a
        // readable line, the modem hangs up and the port closes here.
        byCommand = parts_.modem.commands().hangup != QLatin1String("DTR") || !lines;
        if (byCommand)
            state.setHangupPending(true);
        parts_.modem.hangup();
    }
    parts_.logging.StopLogging();
    // A hang-up by command needs the line until the modem answers; the
    // port closes a second after that.
    if (!byCommand) {
        parts_.modem.setEnabled(false);
        port.close();
    }
    view.setLinePanel(QStringLiteral("Offline"));
    view.setStatusPanel(QStringLiteral("Not Connected"));
    view.DisplayTerm(QStringLiteral("Disconnected"));
}

void ModemConnect::modemConnected()
{
    parts_.log.write(QStringLiteral("Modem connected"));
    emit steps_.connectSound();
    parts_.state.setOnline(true);
}

void ModemConnect::modemLineSpeed(qint64 bps)
{
    parts_.log.write(QStringLiteral("Line speed=%1").arg(bps));
    parts_.view.setStatusPanel(QStringLiteral("Connected at %1 Bps").arg(bps));
}

void ModemConnect::modemIsConnected()
{
    SessionState &state = parts_.state;
    parts_.log.write(QStringLiteral("Modem is connected"));
    parts_.view.setToolBarEnabled(true);
    parts_.view.restoreWindow();
    steps_.setStartupScript(state.currentEntry().get(PhoneField::Script));
    // Unless answering, the startup script starts 50 ms from here.
    if (!steps_.answerMode())
        steps_.startStartupScriptSoon();
    steps_.stampLastConnect();
    state.markConnected();
    steps_.writeEntryBack();
    parts_.view.focusTerminal();
    queue_.clearQueueActive();
}

// After the last attempt of a dial; the dial-progress outcome closes the port.
void ModemConnect::modemConnectFailed()
{
    parts_.log.write(QStringLiteral("Modem Connect failed"));
    parts_.state.setOnline(false);
    hangup_();
    // Only an active queue asks for its next entry; hangup_ has already ended this session.
    if (parts_.state.dialQueue().active)
        emit steps_.dialNextRequested();
}

// NO CARRIER from the modem: the carrier event of a line that cannot
// report DCD.
void ModemConnect::modemCarrierLost()
{
    if (parts_.state.online() && !parts_.port.modemLines())
        steps_.carrierLost();
}

void ModemConnect::modemCommandProcessed(int data)
{
    SessionState &state = parts_.state;
    // The first completion after an init string belongs to that init. It triggers the dial unless
    // the port was closed meanwhile, and it is not treated as a hang-up reply.
    if (dialAfterInit_) {
        dialAfterInit_ = false;
        if (parts_.port.isOpen())
            parts_.dialer.run();
        return;
    }
    // Otherwise only a pending command hang-up, set in hangup, is acted on; any other completion
    // is ignored.
    if (!state.hangupPending())
        return;
    state.setHangupPending(false);
    if (data == 10)
        parts_.port.setDtr(false);
    parts_.lights.setMonitoring(false);
    parts_.logging.StopLogging();
    emit steps_.disconnectSound();
    parts_.view.setLinePanel(QStringLiteral("Offline"));
    parts_.view.setStatusPanel(QStringLiteral("Not Connected"));
    parts_.lights.lightsOut();
    state.setOnline(false);
    state.setConnectionKind(ConnectionKind::None);
    parts_.view.DisableBtns(true);
    steps_.RemoveTriggers();
    // The port is closed later through closePortSoon rather than here, matching the delay
    // described in hangup.
    steps_.closePortSoon();
}
