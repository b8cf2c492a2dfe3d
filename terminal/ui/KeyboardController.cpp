/*
 * Sits between the terminal widget and the port. It filters every typed character, applies
 * carriage-return and line-feed translation and local echo before sending, and registers
 * window-wide hot keys. It also wires the echo, keypad, key-map, copy, paste and clear menu
 * actions. load fills settings_ from the store and sets up the emulator, and save writes settings_
 * back with the emulator's live flags. settings() hands out a reference, so changes made elsewhere
 * are what save writes.
 */
#include "terminal/ui/KeyboardController.h"

#include "base/HelpService.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "comms/keyboard/DefaultKeyMap.h"
#include "comms/line/Comport.h"
#include "comms/ui/KeymapEditor.h"
#include "comms/ui/Terminal.h"
#include "sessions/SessionState.h"
#include "terminal/CrTranslation.h"
#include "terminal/KeyEmulatorSetup.h"
#include "terminal/KeypadMode.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Ticks of break the Pause key sends: about half a second.
constexpr qint64 pauseBreakTicks = 9;

} // namespace

KeyboardController::KeyboardController(TerminalSession &session, Terminal &terminal, Comport &port,
    SessionState &state, SettingsStore &settings, TLog &log, MainView &view, const KeyboardActions &actions,
    QObject *parent)
    : QObject(parent)
    , session_(session)
    , terminal_(terminal)
    , port_(port)
    , state_(state)
    , store_(settings)
    , log_(log)
    , view_(view)
    , actions_(actions)
    , hotKeys_(*terminal.window())
{
    // typedChar returns true when it leaves a character alone, and false once it has sent the
    // translated bytes itself.
    terminal_.setTypedCharFilter([this](char character) { return typedChar(character); });
    // popUpMenu opens the context menu only for the right button.
    connect(&terminal_, &Terminal::mouseReleased, this, &KeyboardController::popUpMenu);
    addHotKeys();
    connectMenus();
}

void KeyboardController::load(const QString &programDir)
{
    // Settings are loaded first because setEcho and SetKeyEmulator both read settings_.
    settings_ = KeyboardSettings::load(store_);
    QString error;
    // A failure to install the shipped key map is only logged; the emulator is still pointed at
    // the map path.
    if (!DefaultKeyMap::install(programDir, &error))
        log_.write(error);
    session_.keyEmu().setMapFile(DefaultKeyMap::pathIn(programDir));
    setEcho(settings_.echo);
    SetKeyEmulator();
}

void KeyboardController::save()
{
    settings_.save(store_, session_.keyEmu());
}

void KeyboardController::SetKeyEmulator()
{
    // settings_.emulationType is passed by reference, so an empty type is stored back as ANSI.
    KeyEmulatorSetup::SetKeyEmulator(session_.keyEmu(), store_, log_, settings_.emulationType);
    // The keypad check items are set from the type after every set-up, so they match the emulator.
    showKeypadMode(KeypadMode::isApplication(settings_.emulationType));
}

bool KeyboardController::typedChar(char character)
{
    // Emitted before any translation, so listeners see the raw key even when it is then replaced.
    emit typed(character);
    const std::optional<CrTranslation> translation
        = CrTranslation::of(character, settings_.addLf, settings_.addCr);
    // With no translation the character is left for the terminal to handle.
    if (!translation)
        return true;
    // Without showFirst the bytes go out before the local echo. With showFirst they are echoed and
    // repainted first, then sent. Either way they are sent exactly once.
    if (!translation->showFirst)
        port_.putBlock(translation->bytes);
    // In half duplex the session writes the bytes onto the screen itself, acting as local echo.
    if (session_.halfDuplex())
        session_.writeText(translation->bytes);
    // Repaints at once, so with showFirst the echo is visible before the send.
    terminal_.repaintNow();
    if (translation->showFirst)
        port_.putBlock(translation->bytes);
    return false;
}

void KeyboardController::addHotKeys()
{
    using Phase = HotKeys::Phase;
    hotKeys_.add(Qt::Key_Pause, Qt::NoModifier, Phase::Press, [this](QWidget *, const QKeyEvent &) {
        // A break is sent only while the port is open; the handler returns false either way.
        if (port_.isOpen())
            port_.sendBreak(pauseBreakTicks, true);
        return false;
    });
    // F10 is always the emulated terminal's key, wherever the focus was.
    hotKeys_.add(Qt::Key_F10, Qt::NoModifier, Phase::Press, [this](QWidget *target, const QKeyEvent &key) {
        // When the press is already aimed at the terminal, returning false lets it arrive there
        // unchanged.
        if (target == &terminal_)
            return false;
        terminal_.setFocus();
        // A copy of the press is sent straight to the terminal after focusing it, and true is
        // returned for the original.
        QKeyEvent forwarded(key.type(), key.key(), key.modifiers(), key.text());
        QCoreApplication::sendEvent(&terminal_, &forwarded);
        return true;
    });
    hotKeys_.add(Qt::Key_F10, Qt::NoModifier, Phase::Release, [this](QWidget *, const QKeyEvent &) {
        // The release also refocuses the terminal, so focus stays there after a forwarded press.
        terminal_.setFocus();
        return false;
    });
    // Alt+F4 acts on the release of F4, whether Alt is let go before or after it.
    hotKeys_.add(Qt::Key_F4, Qt::AltModifier, Phase::Press, [this](QWidget *, const QKeyEvent &) {
        // Only a press with Alt sets the flag; the release handler below is registered without
        // modifiers.
        altF4Down_ = true;
        return false;
    });
    hotKeys_.add(Qt::Key_F4, Qt::NoModifier, Phase::Release, [this](QWidget *, const QKeyEvent &key) {
        // Closes if Alt+F4 was pressed earlier or Alt is still held at release. The flag is
        // cleared either way, so a later plain F4 release does not close the window.
        const bool close = altF4Down_ || key.modifiers().testFlag(Qt::AltModifier);
        altF4Down_ = false;
        if (close)
            emit closeRequested();
        return close;
    });
}

void KeyboardController::connectMenus()
{
    // Each menu action is enabled as it is connected.
    const auto on = [this](QAction *action, auto slot) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    };
    for (QAction *echo : {actions_.localEcho, actions_.popLocalEcho}) {
        echo->setCheckable(true);
        // Toggles against the session's current half-duplex state, not the action's check state.
        // setEcho then checks or unchecks both echo items to match.
        on(echo, [this] { setEcho(!session_.halfDuplex()); });
    }
    // The group makes numeric and application mutually exclusive; showKeypadMode still sets both
    // items explicitly.
    auto *keypad = new QActionGroup(this);
    for (QAction *action : {actions_.numeric, actions_.application}) {
        action->setCheckable(true);
        keypad->addAction(action);
    }
    on(actions_.numeric, &KeyboardController::Numeric1Click);
    on(actions_.application, &KeyboardController::Application1Click);
    on(actions_.keyboardSetup, &KeyboardController::KeyboardSetup1Click);
    on(actions_.copy, &KeyboardController::Copy1Click);
    on(actions_.paste, &KeyboardController::Paste1Click);
    on(actions_.clear, &KeyboardController::Clear1Click);
    // The paste item is re-evaluated each time either menu is about to open, because the clipboard
    // and the port can change in between.
    for (QMenu *menu : {actions_.setupMenu, actions_.popup})
        connect(menu, &QMenu::aboutToShow, this, &KeyboardController::updatePaste);
}

void KeyboardController::setEcho(bool on)
{
    // Changes the session, the stored option and both menu items together, so they cannot drift
    // apart.
    session_.setHalfDuplex(on);
    settings_.echo = on;
    for (QAction *echo : {actions_.localEcho, actions_.popLocalEcho})
        echo->setChecked(on);
}

void KeyboardController::showKeypadMode(bool application)
{
    actions_.numeric->setChecked(!application);
    actions_.application->setChecked(application);
}

// The keypad items change the emulator's type for now; "KeyEmu" keeps the chosen terminal.
void KeyboardController::Numeric1Click()
{
    KeyEmu &emulator = session_.keyEmu();
    view_.DisplayTerm(emulator.emulation());
    emulator.setEmulation(KeypadMode::numericType(emulator.emulation()));
    // Restarts the emulator and reapplies the stored extended and all-keys options after the type
    // change. settings_.emulationType is not touched.
    KeyEmulatorSetup::reinitialise(emulator, store_, log_);
    showKeypadMode(false);
}

void KeyboardController::Application1Click()
{
    KeyEmu &emulator = session_.keyEmu();
    emulator.setEmulation(KeypadMode::applicationType(emulator.emulation()));
    KeyEmulatorSetup::reinitialise(emulator, store_, log_);
    showKeypadMode(true);
}

void KeyboardController::KeyboardSetup1Click()
{
    // Non-modal: open() returns at once, and WA_DeleteOnClose frees the editor when it closes.
    auto *editor = new KeymapEditor(session_.keyEmu().mapFile(), terminal_.window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &KeymapEditor::helpRequested, this,
        [this] { emit helpRequested(HelpService::keymapEditor); });
    // On every close, OK or Cancel, the emulator is restarted and fully set up again from
    // settings.
    connect(editor, &QDialog::finished, this, [this] {
        session_.keyEmu().setEnabled(false);
        session_.keyEmu().setEnabled(true);
        SetKeyEmulator();
    });
    editor->open();
}

void KeyboardController::Copy1Click()
{
    terminal_.copySelection();
}

// One block, exactly as on the clipboard: no line-end translation, echo or
// recording. It is queued whole even when the output buffer is full, so
// pasted text is never lost.
void KeyboardController::Paste1Click()
{
    // Nothing is sent while offline, and nothing is sent when the clipboard is empty.
    if (!state_.online())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // Only the first pasteLimit (65535) characters are sent. toLatin1 turns each character outside
    // Latin-1 into a question mark.
    port_.queueBlock(text.left(pasteLimit).toLatin1());
}

void KeyboardController::Clear1Click()
{
    terminal_.clearScreen();
}

void KeyboardController::updatePaste()
{
    // Enabled only when the port is open and there is text on the clipboard.
    actions_.paste->setEnabled(port_.isOpen() && !QGuiApplication::clipboard()->text().isEmpty());
}

void KeyboardController::popUpMenu(Qt::MouseButton button, const QPoint &position)
{
    // Converts the widget-relative position to screen coordinates for the popup.
    if (button == Qt::RightButton)
        actions_.popup->popup(terminal_.mapToGlobal(position));
}
