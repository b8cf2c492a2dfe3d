#pragma once

#include "transfer/BinaryReceive.h"
#include "transfer/BinarySend.h"
#include "transfer/ui/TransferActions.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class Comport;
class MainView;
class QWidget;
class TFiTrans;
class UserPrompt;
struct Directories;

// "Send pure binary" and "Receive pure binary": the menu entries, the
// progress windows and their release.
class BinaryTransferController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TransferActions actions;
        Comport &port;
        MainView &view;
        // The progress windows' parent.
        QWidget *window;
        UserPrompt &prompt;
        // The upload and download folders are read and remembered here.
        Directories &directories;
        // A finished send's window is freed by a message posted with its id
        // (freeTransferWindow), after the current handler returns.
        std::function<void(int id)> postFreeWindow;
    };

    explicit BinaryTransferController(Parts parts, QObject *parent = nullptr);
    ~BinaryTransferController() override;

    // The raw file send, also for scripts and the automation object.
    BinarySend &sender() { return *send_; }
    // Frees a send's progress window; one already freed is ignored.
    void freeTransferWindow(int id);

private:
    void Sendpurebinary1Click();
    void Receivepurebinary1Click();

    Parts parts_;
    // Progress windows waiting to be freed, by id.
    std::map<int, std::unique_ptr<TFiTrans>> windows_;
    int lastWindow_ = 0;
    std::unique_ptr<BinarySend> send_;
    std::unique_ptr<BinaryReceive> receive_;
};
