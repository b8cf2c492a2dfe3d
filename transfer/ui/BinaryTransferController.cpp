/*
 * Connects the pure binary send and receive menu actions to a BinarySend and a BinaryReceive built
 * on the shared port and view. For each send, the factory lambda gives the sender a new TFiTrans
 * progress window, which is stored in windows_ under a rising id. When the sender reports a window
 * done, its id is posted through postFreeWindow, and freeTransferWindow later erases it from the
 * map, which destroys the window. The receive action is checkable and follows the receiver's
 * receivingChanged signal. A click while receiving ends the receive instead of starting another.
 */
#include "transfer/ui/BinaryTransferController.h"

#include "base/UserPrompt.h"
#include "extras/Directories.h"
#include "transfer/ui/TFiTrans.h"

#include <QAction>
#include <QFileInfo>

BinaryTransferController::BinaryTransferController(Parts parts, QObject *parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
    // The sender calls this whenever it needs a progress window. windows_ keeps ownership and the
    // sender only gets a raw pointer, so the window lives until its id is erased.
    send_ = std::make_unique<BinarySend>(parts_.port, parts_.view, [this]() -> BinarySendProgress * {
        auto window = std::make_unique<TFiTrans>(parts_.window);
        connect(window.get(), &TFiTrans::cancelClicked, send_.get(), &BinarySend::cancel);
        window->showCentred();
        // The first window gets id 1, the next 2, and so on. Ids are never reused, so a late free
        // message cannot reach a newer window.
        const int id = ++lastWindow_;
        return (windows_[id] = std::move(window)).get();
    });
    // The window is not erased while this signal is being handled. Only the matching entry's id is
    // posted, and freeTransferWindow erases it afterwards.
    connect(send_.get(), &BinarySend::windowDone, this, [this](BinarySendProgress *done) {
        for (const auto &[id, window] : windows_) {
            if (window.get() == done)
                parts_.postFreeWindow(id);
        }
    });
    QAction *send = parts_.actions.sendPureBinary;
    send->setEnabled(true);
    connect(send, &QAction::triggered, this, &BinaryTransferController::Sendpurebinary1Click);

    receive_ = std::make_unique<BinaryReceive>(parts_.port, parts_.view);
    QAction *receive = parts_.actions.receivePureBinary;
    receive->setEnabled(true);
    receive->setCheckable(true);
    // The check mark mirrors the receiver's state, not the user's click.
    connect(receive_.get(), &BinaryReceive::receivingChanged, receive, &QAction::setChecked);
    connect(receive, &QAction::triggered, this, &BinaryTransferController::Receivepurebinary1Click);
}

BinaryTransferController::~BinaryTransferController() = default;

void BinaryTransferController::Sendpurebinary1Click()
{
    Directories &folders = parts_.directories;
    const QStringList picked = parts_.prompt.chooseFiles(
        {FileRequest::Mode::Open, QString(), folders.upload, QStringLiteral("All Files (*)")});
    if (picked.isEmpty())
        return;
    // Only the first picked file is sent. Its folder, with a trailing slash, becomes the start
    // folder for the next upload dialog.
    send_->start(picked.first());
    folders.upload = QFileInfo(picked.first()).absolutePath() + QLatin1Char('/');
}

void BinaryTransferController::Receivepurebinary1Click()
{
    // A click during a receive just ends it, with no file dialog.
    if (receive_->isReceiving()) {
        receive_->end();
        return;
    }
    // Triggering a checkable action toggles its check. It is cleared here so the mark stays off
    // unless the receiver reports receiving, also when the dialog is cancelled.
    parts_.actions.receivePureBinary->setChecked(false);
    const QStringList picked = parts_.prompt.chooseFiles(
        {FileRequest::Mode::Save, QString(), parts_.directories.download, QStringLiteral("All Files (*)")});
    if (picked.isEmpty())
        return;
    QString path = picked.first();
    // The dialog's default extension: a name given without one gets ".bin".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bin");
    receive_->begin(path);
}

// Erasing an id that is not in the map does nothing, so a repeated free is ignored.
void BinaryTransferController::freeTransferWindow(int id)
{
    windows_.erase(id);
}
