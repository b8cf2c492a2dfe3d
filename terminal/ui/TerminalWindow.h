#pragma once

#include "terminal/TerminalGeometry.h"

class QWidget;
class Terminal;

// What the terminal's options need of the main window.
class TerminalWindow {
public:
    virtual ~TerminalWindow() = default;

    // The window itself: it is sized to the terminal and parents the dialogs.
    virtual QWidget &widget() = 0;
    virtual Terminal *terminal() const = 0;
    // The bars around the terminal, for sizing the window to it.
    virtual WindowBars windowBars() const = 0;
    // The terminal's default colours.
    virtual void setTerminalColours(int foreground, int background) = 0;
    // Tool-bar captions without accelerators while doorway mode is on.
    virtual void Setcaptions(bool doorway) = 0;
};
