/*
 * Handles phonebook entries whose line is a telephony device. dial either sets the device to
 * auto-answer or dials the entry's number, and the outcome then arrives through the device events
 * attached in the constructor. connected starts logging, ends any dial queue, stamps and writes
 * back the entry and starts its startup script. failed resets the view and, while a queue is
 * active, asks for its next entry. portClosed ends the session, and cancelled restores the buttons
 * and ends the queue. disconnectSoundPlayed_ is cleared by dial and connected and set by
 * portClosed.
 */
#include "sessions/LineDeviceConnect.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "base/Version.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/telephony/TapiLine.h"
#include "sessions/ConnectionSteps.h"
#include "sessions/DialQueue.h"
#include "sessions/LoggingOptions.h"
#include "sessions/SessionParts.h"
#include "sessions/SessionState.h"

LineDeviceConnect::LineDeviceConnect(ConnectionSteps &steps, DialQueue &queue, QObject *parent)
    : QObject(parent)
    , steps_(steps)
    , queue_(queue)
    , parts_(steps.parts())
{
    LineDeviceEvents &events = parts_.tapi.events();
    // Wraps each member handler in a lambda attached at the Window stage. The registrations are
    // kept in handlers_ for the object's lifetime.
    const auto handle = [this](HandlerChain<> &chain, void (LineDeviceConnect::*handler)()) {
        handlers_.push_back(chain.attach(HandlerStage::Window, [this, handler] {
            (this->*handler)();
            return false;
        }));
    };
    handle(events.portOpened, &LineDeviceConnect::portOpened);
    handle(events.connected, &LineDeviceConnect::connected);
    handle(events.failed, &LineDeviceConnect::failed);
    handle(events.portClosed, &LineDeviceConnect::portClosed);
    handle(events.cancelled, &LineDeviceConnect::cancelled);
}

void LineDeviceConnect::dial(bool answer)
{
    SessionState &state = parts_.state;
    MainView &view = parts_.view;
    TapiLine &tapi = parts_.tapi;
    const PhonebookEntry &entry = state.currentEntry();
    // With no device selected, the message names the cause: an entry without a device field gets
    // the "no line device is chosen" text, and one naming a device gets the LineDevices.ini text.
    if (tapi.selectedDevice().isEmpty()) {
        const QString device = entry.get(PhoneField::Device);
        parts_.prompt.warning(device.isEmpty()
                ? QStringLiteral("No line device is chosen for %1.").arg(entry.get(PhoneField::Name))
                : QStringLiteral("No line device named %1 in LineDevices.ini.").arg(device));
        state.setConnectionKind(ConnectionKind::None);
        return;
    }
    // Answering marks the session online before any call arrives and needs no phone number.
    if (answer) {
        tapi.autoAnswer();
        view.setLinePanel(tapi.selectedDevice());
        state.setOnline(true);
        steps_.ShowAutoAnswer();
        steps_.applyEntryProtocolOptions();
        return;
    }
    const QString phone = entry.get(PhoneField::Phone);
    if (phone.isEmpty()) {
        parts_.prompt.warning(QStringLiteral("No number to dial. Aborting"));
        state.setConnectionKind(ConnectionKind::None);
        return;
    }
    // The buttons are disabled and the terminal activated before the call is placed. The toolbar
    // stays disabled until connected, failed or cancelled enables it again.
    view.DisableBtns(false);
    view.setTerminalActive(true);
    disconnectSoundPlayed_ = false;
    tapi.dial(phone);
    view.setToolBarEnabled(false);
    steps_.applyEntryProtocolOptions();
}

void LineDeviceConnect::hangup()
{
    parts_.log.write(QStringLiteral("TAPI Connect. Closing"));
    parts_.lights.setMonitoring(false);
    parts_.tapi.cancelCall();
    parts_.view.DisplayTerm(parts_.tapi.selectedDevice() + QStringLiteral(" shut down\r\n"));
}

void LineDeviceConnect::portOpened()
{
    parts_.log.write(QStringLiteral("TAPI Open"));
    parts_.view.setTerminalActive(true);
}

void LineDeviceConnect::connected()
{
    SessionState &state = parts_.state;
    MainView &view = parts_.view;
    const QString name = state.currentEntry().get(PhoneField::Name);
    parts_.port.putString(QStringLiteral("\r"));
    parts_.log.write(QStringLiteral("Tapi Connect"));
    view.setToolBarEnabled(true);
    view.restoreWindow();
    parts_.tapi.showStatus(false);
    parts_.logging.StartLogging();
    view.DisableBtns(true);
    // The queue ends as soon as a call comes up, which also restores the redial counts it lowered.
    queue_.clearQueueActive();
    steps_.stampLastConnect();
    state.markConnected();
    steps_.writeEntryBack();
    steps_.Postopen();
    disconnectSoundPlayed_ = false;
    emit steps_.connectSound();
    view.setStatusPanel(QStringLiteral("Connected to ") + name);
    view.setCaption(Tarnex::applicationTitle() + QStringLiteral("  ") + name);
    steps_.DisplayCom();
    steps_.setStartupScript(state.currentEntry().get(PhoneField::Script));
    steps_.startStartupScript();
    view.focusTerminal();
}

void LineDeviceConnect::failed()
{
    SessionState &state = parts_.state;
    // During exit, the view and state are left untouched.
    if (state.exiting())
        return;
    MainView &view = parts_.view;
    view.setToolBarEnabled(true);
    view.DisableBtns(true);
    view.restoreWindow();
    state.setOnline(false);
    view.setLinePanel(QStringLiteral("Offline"));
    view.setStatusPanel(QStringLiteral("Not connected"));
    state.setConnectionKind(ConnectionKind::None);
    // Only an active queue requests its next entry; a single dial just returns to offline.
    if (state.dialQueue().active)
        emit steps_.dialNextRequested();
}

void LineDeviceConnect::portClosed()
{
    SessionState &state = parts_.state;
    if (state.exiting())
        return;
    MainView &view = parts_.view;
    parts_.log.write(QStringLiteral("Tapi Port closed"));
    state.setOnline(false);
    view.DisplayTerm(QStringLiteral("Disconnected"));
    view.setStatusPanel(QStringLiteral("Disconnected from ") + state.currentEntry().get(PhoneField::Name));
    view.setLinePanel(QStringLiteral("Offline"));
    // Once per connection: a call that ends in several steps is heard once.
    if (!disconnectSoundPlayed_) {
        disconnectSoundPlayed_ = true;
        emit steps_.disconnectSound();
    }
    parts_.lights.lightsOut();
    steps_.stopScript();
    steps_.RemoveTriggers();
    // Emitted last, after the lights, script and triggers are already stopped.
    emit steps_.connectionLost();
}

void LineDeviceConnect::cancelled()
{
    if (parts_.state.exiting())
        return;
    parts_.view.DisableBtns(true);
    parts_.view.setToolBarEnabled(true);
    queue_.clearQueueActive();
}
