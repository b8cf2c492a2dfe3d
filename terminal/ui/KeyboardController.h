#pragma once

#include "terminal/KeyboardSettings.h"
#include "terminal/ui/HotKeys.h"
#include "terminal/ui/TerminalActions.h"

#include <QObject>

#include <functional>

class Comport;
class MainView;
class SessionState;
class SettingsStore;
class TLog;
class Terminal;
class TerminalSession;

// Everything between a key press in the main window and the port: the
// keyboard emulator's set-up, carriage-return translation, local echo,
// keypad modes, the window's hot keys, copy and paste, and the terminal's
// context menu.
class KeyboardController : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype pasteLimit = 65535;

    // The session's keyboard emulator and local echo; the terminal shows the session.
    KeyboardController(TerminalSession &session, Terminal &terminal, Comport &port, SessionState &state,
        SettingsStore &settings, TLog &log, MainView &view, const KeyboardActions &actions,
        QObject *parent = nullptr);

    // At start-up, once the terminal options are applied: the keyboard
    // options, the key map in programDir (the shipped one when there is
    // none yet), local echo and the emulator.
    void load(const QString &programDir);
    // At exit.
    void save();

    KeyboardSettings &settings() { return settings_; }
    // Hot keys other controllers add (macro keys, cancelling a transfer).
    HotKeys &hotKeys() { return hotKeys_; }

    void SetKeyEmulator();
    void setEcho(bool on);
    void Numeric1Click();
    void Application1Click();
    void KeyboardSetup1Click();
    void Copy1Click();
    void Paste1Click();
    void Clear1Click();

signals:
    // Each character typed at the terminal, before it is translated or sent:
    // what the script recorder captures.
    void typed(char character);
    // Alt+F4 was released: the window should close the usual way.
    void closeRequested();
    // The Keymap Editor's Help button.
    void helpRequested(int context);

private:
    bool typedChar(char character);
    void addHotKeys();
    void connectMenus();
    void showKeypadMode(bool application);
    void updatePaste();
    void popUpMenu(Qt::MouseButton button, const QPoint &position);

    TerminalSession &session_;
    Terminal &terminal_;
    Comport &port_;
    SessionState &state_;
    SettingsStore &store_;
    TLog &log_;
    MainView &view_;
    KeyboardActions actions_;
    HotKeys hotKeys_;
    KeyboardSettings settings_;
    bool altF4Down_ = false;
};
