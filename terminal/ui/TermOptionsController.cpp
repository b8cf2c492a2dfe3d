/*
 * Owns the terminal's option set. GetTermFOnt loads the options from settings and applies them,
 * and SaveTermFont reads the live terminal back and stores it. The controller also serves the font
 * and options menu items and the font-size buttons. After each change it sizes the window to the
 * character grid. The options dialog changes the emulators and several flags through its signals
 * while it is open, and applies the rest only on OK.
 */
#include "terminal/ui/TermOptionsController.h"

#include "base/HelpService.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "base/ui/FormPlacement.h"
#include "comms/ui/Terminal.h"
#include "terminal/KeyboardSettings.h"
#include "terminal/ui/FontChooser.h"
#include "terminal/ui/TTermForm.h"
#include "terminal/ui/TermOptionsApply.h"
#include "terminal/ui/TerminalWindow.h"

#include <QAction>
#include <QCursor>
#include <QFontInfo>
#include <QToolButton>
#include <QWidget>

namespace {
// The bounds for the size buttons: stepping stops at 5 and at 20 points.
constexpr int smallestFontSize = 5;
constexpr int largestFontSize = 20;
} // namespace

TermOptionsController::TermOptionsController(TerminalWindow &window, const TermOptionsActions &actions,
    SettingsStore &settings, TLog &log, HelpService &help, KeyboardSettings &keyboard, FontChooser &fonts,
    std::function<bool()> adminCheck)
    : window_(window)
    , actions_(actions)
    , settings_(settings)
    , log_(log)
    , help_(help)
    , keyboard_(keyboard)
    , fonts_(fonts)
    , adminCheck_(std::move(adminCheck))
{
    // Both menu items are enabled as they are connected.
    actions_.terminalOptions->setEnabled(true);
    connect(
        actions_.terminalOptions, &QAction::triggered, this, &TermOptionsController::Terminaloptions1Click);
    actions_.font->setEnabled(true);
    connect(actions_.font, &QAction::triggered, this, &TermOptionsController::Font1Click);
    // One handler serves both buttons, with +1 to grow and -1 to shrink. The button is passed in
    // so the pointer can follow it.
    for (const auto &[button, step] : {std::pair{actions_.fontUp, 1}, std::pair{actions_.fontDown, -1}}) {
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, this,
            [this, button = button, step = step] { changeFontSize(step, button); });
    }
}

void TermOptionsController::GetTermFOnt()
{
    // Replaces the whole option set, discarding anything changed since the last load.
    options_ = TermOptions::load(settings_);
    applyTermOptions(options_, *window_.terminal());
    window_.setTerminalColours(options_.foreground, options_.background);
}

void TermOptionsController::SaveTermFont()
{
    // The live size, emulation, doorway and page are taken first, so the save reflects what is on
    // screen.
    takeTerminalState(options_, *window_.terminal());
    options_.save(settings_);
}

void TermOptionsController::SizeWindowToTerminal()
{
    const Terminal &terminal = *window_.terminal();
    const WindowBars bars = window_.windowBars();
    const QSize cell(terminal.charWidth(), terminal.charHeight());
    // The sizes are the window's outer ones; Qt sizes the part inside the frame.
    const QSize frame = window_.widget().frameGeometry().size() - window_.widget().size();
    // The outer window size for the visible rows and columns, less the frame, is what resize
    // needs. The maximum allows the full column count and page height.
    const QSize size
        = terminalWindowSize(cell, terminal.visibleColumns(), terminal.visibleRows(), bars) - frame;
    const QSize maximum
        = terminalMaximumSize(frame, cell, terminal.columns(), terminal.pageHeight(), bars) - frame;
    // Without a window manager's frame the maximum's smaller margins would cut the grid's.
    window_.widget().setMaximumSize(maximum.expandedTo(size));
    window_.widget().resize(size);
}

void TermOptionsController::SizeToFont()
{
    SizeWindowToTerminal();
    log_.write(QStringLiteral("SizeToFOnt"));
}

void TermOptionsController::changeFontSize(int step, QToolButton *button)
{
    Terminal &terminal = *window_.terminal();
    const QSize before = window_.widget().size();
    QFont font = terminal.terminalFont();
    // Starts from the point size actually rendered, which can differ from the one requested.
    int size = QFontInfo(font).pointSize();
    // Several point sizes may give the same cell: step on until the window changes.
    do {
        // At 20 with a step of +1, next is 20 again, so the method returns with nothing changed
        // and the pointer left alone.
        const int next = qBound(smallestFontSize, size + step, largestFontSize);
        if (next == size)
            return;
        size = next;
        font.setPointSize(size);
        terminal.setTerminalFont(font);
        SizeWindowToTerminal();
    } while (window_.widget().size() == before);
    // The button moved with the window; keep the pointer on it for the next click.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
}

void TermOptionsController::Font1Click()
{
    Terminal &terminal = *window_.terminal();
    // Cancelling the chooser changes nothing, and the page keeps its current rows and columns.
    if (const std::optional<QFont> font
        = fonts_.chooseFont(terminal.terminalFont(), false, &window_.widget()))
        useFont(*font, options_.rows, options_.columns);
}

void TermOptionsController::useFont(const QFont &font, int rows, int columns)
{
    Terminal &terminal = *window_.terminal();
    // The font also goes into options_ so that later saves and dialogs see it. The page size is
    // reapplied because the cell size has changed.
    terminal.setTerminalFont(font);
    takeFont(options_, font);
    terminal.setPageSize(rows, columns);
    SizeToFont();
}

void TermOptionsController::Terminaloptions1Click()
{
    // When the check fails, the dialog is not shown.
    if (!adminCheck_())
        return;
    Terminal &terminal = *window_.terminal();
    TTermForm form(&window_.widget());
    RestoreFormPlacement(settings_, form);
    TermFormValues values;
    values.foreground = options_.foreground;
    values.background = options_.background;
    values.ignoreBackground = options_.ignoreBackground;
    values.rows = options_.rows;
    values.columns = options_.columns;
    // The emulation types and key flags come from the live emulators rather than options_, so the
    // form shows what is active now.
    values.termEmu = terminal.session().termemu().emulation();
    values.keyEmu = keyboard_.emulationType;
    values.processExtended = terminal.session().keyEmu().processExtended();
    values.processAll = terminal.session().keyEmu().processAll();
    values.mapF = keyboard_.mapF;
    values.addLf = keyboard_.addLf;
    values.addCr = keyboard_.addCr;
    values.confirmHangup = options_.confirmHangup;
    values.exitOnDisconnect = options_.exitOnDisconnect;
    values.doorway = terminal.doorway();
    form.setValues(values);
    // Connected before exec so these edits take effect while the dialog is open. They are not
    // undone on Cancel.
    connectImmediateControls(form);
    if (form.exec() == QDialog::Accepted)
        acceptForm(form);
    SaveFormPlacement(settings_, form);
    // Runs on Cancel too, since font or emulation changes may already have altered the grid.
    SizeWindowToTerminal();
}

void TermOptionsController::connectImmediateControls(TTermForm &form)
{
    Terminal &terminal = *window_.terminal();
    connect(&form, &TTermForm::terminalEmulationChosen, this,
        [&terminal](int type) { terminal.session().termemu().setEmulation(type); });
    connect(&form, &TTermForm::keyboardEmulationChosen, this, [this, &terminal](const QString &type) {
        keyboard_.emulationType = type;
        terminal.session().keyEmu().setEmulation(type);
    });
    connect(
        &form, &TTermForm::processExtendedChanged, &terminal.session().keyEmu(), &KeyEmu::setProcessExtended);
    connect(&form, &TTermForm::processAllChanged, &terminal.session().keyEmu(), &KeyEmu::setProcessAll);
    connect(&form, &TTermForm::crLfChanged, this, [this](bool on) { keyboard_.addLf = on; });
    connect(&form, &TTermForm::lfCrChanged, this, [this](bool on) { keyboard_.addCr = on; });
    connect(&form, &TTermForm::confirmHangupChanged, this, [this](bool on) { options_.confirmHangup = on; });
    connect(&form, &TTermForm::exitOnDisconnectChanged, this,
        [this](bool on) { options_.exitOnDisconnect = on; });
    // Choosing a font from the dialog resets the page to the default rows and columns, unlike the
    // Font menu item.
    connect(&form, &TTermForm::fontRequested, this, [this, &form] { chooseTerminalFont(form); });
    connect(&form, &TTermForm::helpRequested, this, [this] { help_.showHelp(TTermForm::helpContext); });
}

void TermOptionsController::chooseTerminalFont(TTermForm &form)
{
    Terminal &terminal = *window_.terminal();
    if (const std::optional<QFont> font = fonts_.chooseFont(terminal.terminalFont(), true, &form))
        useFont(*font, TermOptions::defaultRows, TermOptions::defaultColumns);
}

// In the order the dialog's OK has always applied them.
void TermOptionsController::acceptForm(const TTermForm &form)
{
    Terminal &terminal = *window_.terminal();
    const TermFormValues values = form.values();
    options_.ignoreBackground = values.ignoreBackground;
    options_.background = values.background;
    options_.columns = values.columns;
    options_.rows = values.rows;
    // The page size is applied once both counts are stored.
    terminal.setPageSize(values.rows, values.columns);
    options_.foreground = values.foreground;
    window_.setTerminalColours(options_.foreground, options_.background);
    options_.doorway = values.doorway;
    // Doorway is written to settings at once rather than waiting for SaveTermFont.
    settings_.write(Setting::Doorway, values.doorway);
    terminal.setDoorway(values.doorway);
    window_.Setcaptions(values.doorway);
    // Without an accelerator in doorway mode, so Alt+S goes to the other side.
    actions_.scriptsButton->setText(values.doorway ? QStringLiteral("Scripts") : QStringLiteral("&Scripts"));
    keyboard_.mapF = values.mapF;
    // The two key-processing flags come from the emulator, which the dialog's signals already
    // updated.
    settings_.write(Setting::AllKeys, terminal.session().keyEmu().processAll());
    settings_.write(Setting::Extended, terminal.session().keyEmu().processExtended());
}
