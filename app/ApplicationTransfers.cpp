// The Transfer menu, Esc and "Cancel Transfer", drops, the host's B+ start
// and the engine's status window.
#include "app/Application.h"

#include "app/PostedMessage.h"
#include "comms/transfer/bplus/BPlusTrigger.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

// Send posts MsgUploadDialog, so the upload dialog opens after the menu's handler has returned.
// Receive and the two directory viewers go straight to the controller.
void Application::wireTransfers()
{
    TransferController *transfers = &transfers_;
    const TransferActions &actions = window_.actions().transfers;
    for (QAction *action : {actions.send, actions.recieve, actions.viewDownloadDir, actions.viewUploadDir})
        action->setEnabled(true);
    connect(
        actions.send, &QAction::triggered, this, [this] { postMessage(PostedMessage::MsgUploadDialog, 0); });
    connect(actions.recieve, &QAction::triggered, transfers, &TransferController::Recieve1Click);
    connect(
        actions.viewDownloadDir, &QAction::triggered, transfers, &TransferController::Viewdownloaddir1Click);
    connect(actions.viewUploadDir, &QAction::triggered, transfers, &TransferController::Viewuploaddir1Click);
    // Each time the Transfer menu opens, Send, Recieve and Sendpurebinary are enabled again
    // according to whether the port is open at that moment.
    connect(actions.transferMenu, &QMenu::aboutToShow, this, [this] {
        const TransferActions &entries = window_.actions().transfers;
        for (QAction *action : {entries.send, entries.recieve, entries.sendPureBinary})
            action->setEnabled(port_.isOpen());
    });
    connect(actions.cancelTransfer, &QAction::triggered, transfers, &TransferController::cancelByUser);
    // In the terminal's popup menu, Cancel Transfer is enabled only while a transfer is running.
    connect(actions.popup, &QMenu::aboutToShow, this,
        [this] { window_.actions().transfers.cancelTransfer->setEnabled(transfers_.isTransferring()); });
    keyboard_.hotKeys().add(
        Qt::Key_Escape, Qt::NoModifier, HotKeys::Phase::Press, [this](QWidget *, const QKeyEvent &) {
            // Returning false when no transfer runs lets Esc go on to other handlers; returning
            // true marks the key as consumed.
            if (!transfers_.isTransferring())
                return false;
            transfers_.cancelByUser();
            return true;
        });

    window_.setAcceptDrops(true);
    connect(&window_, &TMainform::filesDropped, transfers, &TransferController::filesDropped);
    connect(&terminalSession_, &TerminalSession::bPlusStarted, transfers,
        [transfers](char trigger, const QByteArray &following) {
            // The bytes for the trigger character are put in front of the bytes that followed it,
            // so the controller receives the whole start sequence.
            transfers->bPlusStarted(BPlus::triggerBytes(trigger) + following);
        });

    // A status window exists before the first transferStarted signal tries to attach to it.
    resetProtocolStatus();
    connect(transfers, &TransferController::transferStarted, this, [this] {
        protocolStatus_->attach(&engine_);
        // The focus widget is read before show() and restored afterwards, and only when it belongs
        // to the main window.
        QWidget *focus = QApplication::focusWidget();
        protocolStatus_->show();
        // Esc keeps cancelling from the main window.
        if (focus && focus->window() == &window_) {
            window_.activateWindow();
            focus->setFocus();
        }
    });
    connect(transfers, &TransferController::statusWindowReset, this, &Application::resetProtocolStatus);
}

// A fresh status window for the next transfer, in the form the user chose.
void Application::resetProtocolStatus()
{
    // The brief setting carries over from the window being replaced. On the first call there is
    // none, so the setting is false.
    const bool brief = protocolStatus_ && protocolStatus_->isBrief();
    // Reassigning the pointer destroys the old window together with its attachment, and the next
    // transferStarted attaches the engine to this one.
    protocolStatus_ = std::make_unique<ProtocolStatusWindow>(&window_);
    // Esc and typing stay with the main window while it shows.
    protocolStatus_->setAttribute(Qt::WA_ShowWithoutActivating);
    protocolStatus_->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    protocolStatus_->setBrief(brief);
}
