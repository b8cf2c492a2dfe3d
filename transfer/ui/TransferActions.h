#pragma once

class QAction;
class QMenu;

// The main window's entries the transfer controllers answer.
struct TransferActions {
    QAction *send = nullptr;
    QAction *recieve = nullptr;
    QAction *sendPureBinary = nullptr;
    QAction *receivePureBinary = nullptr;
    QAction *options = nullptr;
    QAction *viewDownloadDir = nullptr;
    QAction *viewUploadDir = nullptr;
    QAction *cancelTransfer = nullptr;
    // The Transfer menu and the terminal's context menu, refreshed as they open.
    QMenu *transferMenu = nullptr;
    QMenu *popup = nullptr;
};
