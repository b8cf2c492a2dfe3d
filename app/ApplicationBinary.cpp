// "Send pure binary" and "Receive pure binary": the menu entries, the
// progress windows and the message that frees them.
#include "app/Application.h"

#include "app/PostedMessage.h"

#include <QAction>
#include <QFileInfo>

void Application::wireBinaryTransfers()
{
    // The factory makes one progress window per send, connects its cancel button and stores it
    // under a new id. The map owns the window, and the send only gets a raw pointer to it.
    binarySend_ = std::make_unique<BinarySend>(port_, window_, [this]() -> BinarySendProgress * {
        auto window = std::make_unique<TFiTrans>(&window_);
        connect(window.get(), &TFiTrans::cancelClicked, binarySend_.get(), &BinarySend::cancel);
        window->showCentred();
        // Ids grow by one with each window, so a freed id is not handed out again.
        const int id = ++lastTransferWindow_;
        return (transferWindows_[id] = std::move(window)).get();
    });
    // The finished window's id is found by pointer. Freeing is posted, so the window is not
    // destroyed inside its own signal.
    connect(binarySend_.get(), &BinarySend::windowDone, this, [this](BinarySendProgress *done) {
        for (const auto &[id, window] : transferWindows_) {
            if (window.get() == done)
                postMessage(PostedMessage::MsgFreeTransferWindow, id);
        }
    });
    QAction *send = window_.entry(QStringLiteral("Sendpurebinary1"));
    send->setEnabled(true);
    connect(send, &QAction::triggered, this, [this] {
        const QStringList picked = prompt_->chooseFiles(
            {FileRequest::Mode::Open, QString(), directories_.upload, QStringLiteral("All Files (*)")});
        if (picked.isEmpty())
            return;
        binarySend_->start(picked.first());
        // The folder of the chosen file, with a trailing slash, becomes the next upload starting
        // point.
        directories_.upload = QFileInfo(picked.first()).absolutePath() + QLatin1Char('/');
    });

    binaryReceive_ = std::make_unique<BinaryReceive>(port_, window_);
    QAction *receive = window_.entry(QStringLiteral("Receivepurebinary1"));
    receive->setEnabled(true);
    receive->setCheckable(true);
    connect(binaryReceive_.get(), &BinaryReceive::receivingChanged, receive, &QAction::setChecked);
    // A click while receiving ends the capture. Otherwise the check mark the click set is cleared,
    // and `receivingChanged` sets it again once reception really begins.
    connect(receive, &QAction::triggered, this, [this, receive] {
        if (binaryReceive_->isReceiving()) {
            binaryReceive_->end();
            return;
        }
        receive->setChecked(false);
        const QStringList picked = prompt_->chooseFiles(
            {FileRequest::Mode::Save, QString(), directories_.download, QStringLiteral("All Files (*)")});
        if (picked.isEmpty())
            return;
        QString path = picked.first();
        // The dialog's default extension: a name given without one gets ".bin".
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".bin");
        binaryReceive_->begin(path);
    });
}

// Frees a binary send's progress window; one already freed is ignored.
void Application::freeTransferWindow(int id)
{
    // Erasing an id that is not in the map changes nothing.
    transferWindows_.erase(id);
}
