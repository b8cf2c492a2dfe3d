#pragma once

class QAction;
class QToolButton;

// The main window's entries the session controllers answer.
struct SessionActions {
    QAction *connections = nullptr;
    QAction *hangup = nullptr;
    QAction *comportNaming = nullptr;
    QAction *telnetFirewall = nullptr;
    QAction *dropDtr = nullptr;
    QAction *raiseDtr = nullptr;
    QAction *raiseRts = nullptr;
    QAction *dropRts = nullptr;
    // "#", "X" and "&Direct".
    QToolButton *dialButton = nullptr;
    QToolButton *hangButton = nullptr;
    QToolButton *directButton = nullptr;
};
