#pragma once

class QAction;
class QMenu;
class QToolButton;

// The main window's entries the keyboard controller answers.
struct KeyboardActions {
    QAction *localEcho = nullptr;
    QAction *popLocalEcho = nullptr;
    QAction *numeric = nullptr;
    QAction *application = nullptr;
    QAction *keyboardSetup = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *clear = nullptr;
    // The Setup menu and the terminal's context menu.
    QMenu *setupMenu = nullptr;
    QMenu *popup = nullptr;
};

// The main window's entries the terminal options answer.
struct TermOptionsActions {
    QAction *terminalOptions = nullptr;
    QAction *font = nullptr;
    // "+ " and "- ".
    QToolButton *fontUp = nullptr;
    QToolButton *fontDown = nullptr;
    // Its caption loses the accelerator in doorway mode.
    QToolButton *scriptsButton = nullptr;
};
