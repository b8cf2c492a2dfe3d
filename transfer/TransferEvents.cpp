// The engine's and the line's events around a transfer: next file, file
// accepted, error, finished, and the automatic Zmodem start.
#include "transfer/TransferController.h"

#include "base/DocumentLauncher.h"
#include "base/MainView.h"
#include "base/TLog.h"
#include "base/Version.h"
#include "comms/line/Comport.h"
#include "comms/line/ComportLink.h"
#include "comms/transfer/ProtocolEngine.h"
#include "extras/EventSounds.h"
#include "sessions/DeviceList.h"
#include "sessions/SessionState.h"

TransferController::TransferController(TransferParts parts, QObject *parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
    // Each registration is kept in handlers_, so the handlers stay attached until the destructor
    // clears the list.
    ProtocolEngine::Events &engineEvents = parts_.engine.events();
    // The engine's path is filled from nextFile(), and returning true marks the request as
    // answered.
    handlers_.push_back(engineEvents.nextFile.attach(HandlerStage::Window, [this](QString &path) {
        path = nextFile();
        return true;
    }));
    handlers_.push_back(engineEvents.accept.attach(HandlerStage::Window, [this](const QString &name, bool &) {
        parts_.log.write(QStringLiteral("Protocol accepting file: ") + name);
        acceptedFileName_ = name;
        // Returning false lets later stages see the accepted file too.
        return false;
    }));
    handlers_.push_back(engineEvents.finish.attach(HandlerStage::Window, [this](int code) {
        Finished(code);
        return false;
    }));
    connect(&parts_.engine, &ProtocolEngine::error, this, &TransferController::showError);

    ComportEvents &line = parts_.port.events();
    handlers_.push_back(line.dataTrigger.attach(HandlerStage::Window, [this](int handle) {
        // The line's data triggers are shared, so any handle other than the autostart trigger is
        // passed on.
        if (handle == 0 || handle != zmodemAutoTrigger_)
            return false;
        parts_.log.write(QStringLiteral("Got Zmodem autostart"));
        // The remote has started a Zmodem send. The download uses Zmodem and the download
        // destination without asking the user anything.
        resetProtocol(ProtocolType::Zmodem);
        parts_.engine.setDestinationDirectory(downloadDestination());
        DoDownload();
        return true;
    }));
    handlers_.push_back(line.timerTrigger.attach(HandlerStage::Window, [this](int handle) {
        if (handle == 0 || handle != completeTimer_)
            return false;
        completeNoticeFired(handle);
        return true;
    }));
}

TransferController::~TransferController()
{
    // The handlers are cleared first, so no event reaches the controller while it is being torn
    // down. The engine is detached only if it still uses this controller's link.
    handlers_.clear();
    if (parts_.engine.link() == link_.get())
        parts_.engine.setLink(nullptr);
}

void TransferController::EnableZmodemAutoStart()
{
    // A second call while the trigger is armed adds no second trigger.
    if (zmodemAutoTrigger_ != 0)
        return;
    zmodemAutoTrigger_ = parts_.port.addDataTrigger(QByteArray(autoZmodemSequence), false);
    parts_.log.write(QStringLiteral("Auto zmodem trigger enabled"));
}

void TransferController::armForConnection()
{
    // Any old trigger is removed first, so a reconnect never leaves two triggers armed.
    removeAutoTrigger(QString());
    if (parts_.switches().autoZmodem)
        EnableZmodemAutoStart();
    parts_.view.setBPlusDetection(true);
}

void TransferController::removeForDisconnect()
{
    removeAutoTrigger(QStringLiteral("Removing Auto Zmodem Trigger"));
    parts_.view.setBPlusDetection(false);
}

void TransferController::removeAutoTrigger(const QString &logLine)
{
    if (zmodemAutoTrigger_ == 0)
        return;
    if (!logLine.isEmpty())
        parts_.log.write(logLine);
    parts_.port.removeTrigger(zmodemAutoTrigger_);
    zmodemAutoTrigger_ = 0;
}

QString TransferController::nextFile()
{
    QString answer;
    if (isBatchProtocol(parts_.engine.protocolType())) {
        // Past the end of the batch, the answer is an empty path.
        if (batchIndex_ < batchList_.size())
            answer = batchList_.at(batchIndex_++);
    } else {
        // Without a batch protocol, every request gets the same single file name.
        answer = uploadFileName_;
    }
    parts_.log.write(QStringLiteral("\r\nNext file=") + answer);
    return answer;
}

void TransferController::showError(int code)
{
    parts_.view.DisplayTerm(transferResultText(code) + QLatin1Char(' ') + parts_.engine.fileMask());
}

void TransferController::Finished(int code)
{
    MainView &view = parts_.view;
    parts_.log.write(QStringLiteral("Protocol done. Error code=%1").arg(code));
    // The line goes back to the terminal. The engine's last bytes (the end
    // of the session, or the cancel sequence after it dropped its stale
    // output) are still on their way and are not flushed.
    if (parts_.engine.link() == link_.get())
        parts_.engine.setLink(nullptr);
    // Only after a failure on an open line is the link kept alive. It takes the controller as its
    // Qt parent and is released from link_, so the reset below does not destroy it while it
    // discards.
    if (code != TransferResult::Success && link_ && parts_.port.isOpen()) {
        // What the other side sent before it heard of the failure is
        // protocol data, not text for the terminal.
        link_->setParent(this);
        link_.release()->discardUntilQuiet(discardQuietMs, discardMaxMs);
    }
    link_.reset();
    view.restoreWindow();
    view.DisableBtns(true);
    // Autostart is armed again only when the switch is on and the line is open.
    if (parts_.switches().autoZmodem && parts_.port.isOpen())
        EnableZmodemAutoStart();
    view.setBPlusDetection(true);
    view.setTerminalActive(true);
    // A notice timer left from an earlier transfer is removed, so only one ever runs.
    if (completeTimer_ != 0)
        parts_.port.removeTrigger(completeTimer_);
    completeTimer_ = parts_.port.addTimerTrigger();
    // completeNoticeTicks later, completeNoticeFired shows the notice and removes this timer.
    parts_.port.setTimerTrigger(completeTimer_, completeNoticeTicks, true);
    view.setCaption(finishedTitle());
    parts_.sounds.transferFinished(code == TransferResult::Success);
    // Only a file name that the engine reported through the accept event is opened.
    if (parts_.switches().launchApp && !acceptedFileName_.isEmpty())
        OpenWithAssociatedProgram(parts_.launcher, acceptedFileName_);
    emit statusWindowReset();
    view.restoreWindow();
    view.focusTerminal();
}

void TransferController::completeNoticeFired(int handle)
{
    // The timer is removed as soon as it fires, so each notice shows once.
    parts_.port.removeTrigger(handle);
    completeTimer_ = 0;
    parts_.view.setStatusPanel(QStringLiteral("Protocol complete"));
}

QString TransferController::finishedTitle() const
{
    const Comport &port = parts_.port;
    // A closed line, a viaTapi session or a socket shows the application title. A serial port
    // shows its name from the device list, or else its device path.
    if (!port.isOpen() || parts_.state.viaTapi() || port.deviceLayer() == DeviceLayer::Socket)
        return Tarnex::applicationTitle();
    const QString name = parts_.devices.displayName(port.comNumber());
    return name.isEmpty() ? port.devicePath() : name;
}
