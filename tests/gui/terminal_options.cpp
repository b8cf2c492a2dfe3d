/*
 * Drives a TermOptionsController bound to a bare TMainform, terminal session and settings store,
 * plus one full Application run, to check how stored options reach the terminal at start-up and
 * how the window is fitted to the character grid. It also checks the notice colours, the font
 * commands and the Terminal Settings dialog. init rebuilds the log, store, session, window and
 * controller before every test, with a scripted font chooser and an administrator check whose
 * answer and call count live in the test. Tests write settings first and then call start(). Dialog
 * steps are queued with whenModal before the action that opens the modal dialog is triggered.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Application.h"
#include "app/TMainform.h"
#include "base/HelpService.h"
#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "comms/ui/Terminal.h"
#include "support/RecordingHelp.h"
#include "support/WindowParts.h"
#include "terminal/KeyboardSettings.h"
#include "terminal/ui/FontChooser.h"
#include "terminal/ui/TermOptionsController.h"

namespace {

// A font chooser that shows nothing: it records whether a fixed-pitch font was requested and
// returns the preset answer, and fontCommands shows that an empty answer leaves the window as it
// was.
struct ScriptedFonts : FontChooser {
    std::optional<QFont> answer;
    QList<bool> fixedPitchAsked;
    std::optional<QFont> chooseFont(const QFont &, bool fixedPitchOnly, QWidget *) override
    {
        fixedPitchAsked << fixedPitchOnly;
        return answer;
    }
};

// Runs `step` on the modal dialog once it is active; a dialog the step leaves open is closed, so a
// failed step cannot hang the test.
void whenModal(std::function<void(QWidget *)> step)
{
    // The zero-delay timer fires inside the modal dialog's own event loop, because the trigger
    // that opens the dialog blocks until it closes.
    QTimer::singleShot(0, [step = std::move(step)] {
        // A QPointer reads as null if the step deletes the dialog, so the wait below does not
        // touch a dangling widget.
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->activateWindow();
        // The step runs only on an active dialog, since key clicks such as Alt mnemonics need a
        // focused window; an inactive dialog skips the step and fails only after it has been
        // closed.
        const bool active = QTest::qWaitForWindowActive(dialog);
        if (active)
            step(dialog);
        // Waits up to one second for the step to close or hide the dialog; otherwise the dialog is
        // closed here so the blocked trigger can return.
        const bool closed = QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }, 1000);
        if (!closed)
            dialog->close();
        // Checked last, because QVERIFY returns from the lambda on failure, and an earlier check
        // would have left the dialog open.
        QVERIFY(active);
    });
}

// Returns the radio button with exactly this text inside the group box with this object name, or
// null when the group holds no such button.
QAbstractButton *item(QWidget *dialog, const char *group, const QString &caption)
{
    for (auto *radio :
        dialog->findChild<QGroupBox *>(QString::fromLatin1(group))->findChildren<QRadioButton *>())
        if (radio->text() == caption)
            return radio;
    return nullptr;
}

QCheckBox *box(QWidget *dialog, const char *name)
{
    return dialog->findChild<QCheckBox *>(QString::fromLatin1(name));
}

QSpinBox *spin(QWidget *dialog, const char *name)
{
    return dialog->findChild<QSpinBox *>(QString::fromLatin1(name));
}

} // namespace

// The terminal options in the window: applied at start-up, the window fitted
// to the grid, the notice colours, the font commands and the Terminal
// Settings dialog.
class TerminalOptionsTest : public QObject {
    Q_OBJECT

    QString logPath;
    std::unique_ptr<TLog> log;
    RecordingPrompt prompt;
    std::unique_ptr<SettingsStore> store;
    Comport port;
    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<TMainform> window;
    RecordingHelp help;
    KeyboardSettings keyboard;
    ScriptedFonts fonts;
    // The answer and call count of the administrator check given to the controller;
    // adminRefusalOpensNothing switches the answer to a refusal and expects exactly one check.
    bool adminAllows = true;
    int adminChecks = 0;
    std::unique_ptr<TermOptionsController> controller;

    Terminal &terminal() { return *window->terminal(); }

    void start()
    {
        // The font comes first because fitting computes the window size from the cell size that
        // the font gives.
        controller->GetTermFOnt();
        controller->SizeWindowToTerminal();
    }
    QSize fittedSize()
    {
        // The frame size that holds exactly the current grid: cell size times columns and rows,
        // plus the window's bars. It is compared with frameGeometry after each change.
        return terminalWindowSize(QSize(terminal().charWidth(), terminal().charHeight()),
            terminal().columns(), terminal().pageHeight(), window->windowBars());
    }
    void openDialog(std::function<void(QWidget *)> step)
    {
        whenModal(std::move(step));
        // Queued before the trigger, which blocks while the modal dialog is open.
        window->actions().termOptions.terminalOptions->trigger();
    }

private slots:
    void init()
    {
        logPath = QDir::temp().filePath(QStringLiteral("terminal-options-log.txt"));
        // The log and settings files are removed every time, so no earlier test's writes or log
        // lines carry over; fontCommands counts lines in this log.
        QFile::remove(logPath);
        log = std::make_unique<TLog>(logPath);
        store = std::make_unique<SettingsStore>(
            SettingsFolders::fromEnvironment(), *log, [this](const QString &text) { prompt.warning(text); });
        QFile::remove(store->filePath());
        session = std::make_unique<TerminalSession>(port);
        window = std::make_unique<TMainform>(*session);
        help.shown.clear();
        // These members outlive each test, so they are reset by assignment instead of being
        // rebuilt like the unique_ptr members.
        keyboard = KeyboardSettings();
        fonts = ScriptedFonts();
        adminAllows = true;
        adminChecks = 0;
        // The last argument is the administrator check: it counts each call and answers with
        // adminAllows.
        controller = std::make_unique<TermOptionsController>(
            *window, window->actions().termOptions, *store, *log, help, keyboard, fonts, [this] {
                ++adminChecks;
                return adminAllows;
            });
    }
    void cleanup()
    {
        // Controller, then window, then session: the reverse of the order of construction, since
        // each one refers to the next.
        controller.reset();
        window.reset();
        session.reset();
    }

    // The stored options reach the terminal, and the window then holds the whole grid.
    void startupAppliesAndFits()
    {
        // A negative height is read as a pixel size, so -16 gives the 16 pixels checked with
        // QFontInfo below.
        store->write(Setting::TFontHeight, -16);
        store->write(Setting::TermEmu, 3);
        store->write(Setting::Rows, 30);
        store->write(Setting::Cols, 100);
        store->write(Setting::Doorway, true);
        start();
        QCOMPARE(QFontInfo(terminal().terminalFont()).pixelSize(), 16);
        QCOMPARE(session->termemu().emulation(), 3);
        QCOMPARE(terminal().pageHeight(), 30);
        QCOMPARE(terminal().columns(), 100);
        QVERIFY(terminal().doorway());
        // Checked before show(), because start() has already sized the hidden window.
        QCOMPARE(window->frameGeometry().size(), fittedSize());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Once the window is shown, the terminal widget itself spans at least 100 columns by 30
        // rows of cells.
        QVERIFY(terminal().width() >= 100 * terminal().charWidth());
        QVERIFY(terminal().height() >= 30 * terminal().charHeight());
    }

    // The program applies the stored options when its window is built and writes what the terminal
    // then holds when it closes.
    void applicationLoadsAndSaves()
    {
        // A stored row count of 0 is not kept: the application shows 25 rows and fits the window
        // to an 80x25 grid.
        store->write(Setting::Rows, 0);
        store->write(Setting::TFontColor, 11);
        store->write(Setting::ConfirmH, false);
        {
            Application application({.help = &help});
            bool started = false;
            connect(&application, &Application::startupFinished, this, [&started] { started = true; });
            application.start({});
            QTRY_VERIFY_WITH_TIMEOUT(started, 20000);
            Terminal *shown = application.window().terminal();
            QCOMPARE(shown->pageHeight(), 25);
            QCOMPARE(application.window().frameGeometry().size(),
                terminalWindowSize(QSize(shown->charWidth(), shown->charHeight()), 80, 25,
                    application.window().windowBars()));
            shown->setPageSize(40, 100);
            application.terminalSession().termemu().setEmulation(4);
            application.closeWithoutAsking();
        }
        // The grid and emulation changed during the run are saved, while the untouched font colour
        // and hangup confirmation keep their stored values.
        QCOMPARE(store->read(Setting::Rows), 40);
        QCOMPARE(store->read(Setting::Cols), 100);
        QCOMPARE(store->read(Setting::TermEmu), 4);
        QCOMPARE(store->read(Setting::TFontColor), 11);
        QCOMPARE(store->read(Setting::ConfirmH), false);
    }

    // Notices are bright yellow on the background; what follows has the configured colours again.
    void noticeColours()
    {
        store->write(Setting::TFontColor, 2);
        store->write(Setting::BColor, 4);
        start();
        // The notice fills both cells of "Hi" with foreground 11 on the configured background 4.
        // The x that the session writes next lands on row 1 with foreground 2 again.
        window->DisplayTerm(QStringLiteral("Hi"));
        session->writeText("x");
        const ScreenModel &screen = terminal().screen();
        for (int column : {0, 1}) {
            QCOMPARE(screen.cell(0, column).fg, 11);
            QCOMPARE(screen.cell(0, column).bg, 4);
        }
        QCOMPARE(screen.cell(1, 0).ch, U'x');
        QCOMPARE(screen.cell(1, 0).fg, 2);
        QCOMPARE(screen.cell(1, 0).bg, 4);
    }

    void fontButtons_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("direction");
        // Sizes 20 and 5 are the limits, so a press there leaves both the size and the window
        // alone. At size 9 the size moves in the button's direction.
        QTest::newRow("+ at the largest") << 20 << "btnFontUp" << 0;
        QTest::newRow("- at the smallest") << 5 << "btnFontDown" << 0;
        QTest::newRow("+") << 9 << "btnFontUp" << 1;
        QTest::newRow("-") << 9 << "btnFontDown" << -1;
    }
    // A step changes the window; at a limit nothing changes.
    void fontButtons()
    {
        QFETCH(int, size);
        QFETCH(QString, button);
        QFETCH(int, direction);
        store->write(Setting::TFontSize, size);
        // With a height of 0, the point size in TFontSize decides the font, as the pointSize
        // comparison below shows.
        store->write(Setting::TFontHeight, 0);
        start();
        const QSize before = window->size();
        QCOMPARE(QFontInfo(terminal().terminalFont()).pointSize(), size);
        windowButton(*window, button)->click();
        const int after = QFontInfo(terminal().terminalFont()).pointSize();
        // Reduces the change to its sign, so the data gives a direction instead of the exact next
        // size.
        QCOMPARE(after > size ? 1 : after < size ? -1 : 0, direction);
        // The window changes only when the size does, and it is then refitted to the new cell.
        QCOMPARE(window->size() != before, direction != 0);
        if (direction != 0)
            QCOMPARE(window->frameGeometry().size(), fittedSize());
    }

    // The dialog opens on the current settings; Help and Alt+H ask for context 20.
    void dialogShowsSettings()
    {
        // A stored colour of 11 shows as Yellow with Bold ticked; every other stored value selects
        // one of the controls checked below.
        store->write(Setting::TFontColor, 11);
        store->write(Setting::BColor, 4);
        store->write(Setting::IgnoreBC, true);
        store->write(Setting::TermEmu, 4);
        store->write(Setting::Rows, 30);
        store->write(Setting::Cols, 100);
        store->write(Setting::ConfirmH, false);
        store->write(Setting::Exitondis, true);
        store->write(Setting::Doorway, true);
        start();
        // Set after start() on the shared KeyboardSettings and session; the keyboard emulation
        // VT100A appears as the VT100 radio button.
        keyboard.emulationType = QStringLiteral("VT100A");
        keyboard.addCr = true;
        session->keyEmu().setProcessExtended(true);
        openDialog([this](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Terminal Settings"));
            QVERIFY(item(dialog, "foreground", "Yellow")->isChecked());
            QVERIFY(box(dialog, "foregroundBold")->isChecked());
            QVERIFY(item(dialog, "background", "Blue")->isChecked());
            QVERIFY(!box(dialog, "backgroundBold")->isChecked());
            QCOMPARE(spin(dialog, "rows")->value(), 30);
            QCOMPARE(spin(dialog, "columns")->value(), 100);
            QVERIFY(item(dialog, "terminalEmulation", "ANSI BBS")->isChecked());
            QVERIFY(item(dialog, "keyboardEmulation", "VT100")->isChecked());
            QStringList ticked;
            for (auto *check : dialog->findChildren<QCheckBox *>())
                if (check->isChecked())
                    ticked << check->text();
            // The captions of all ticked boxes, in the dialog's child order and spelled exactly as
            // the dialog shows them.
            QCOMPARE(ticked,
                (QStringList{"Bold", "Ignore background colors on extended attributes",
                    "Process Extendex Keys.", "Map F1-F10 to macros", "CR = LF + CR", "Exit on disconnect",
                    "Doorway"}));
            dialog->findChild<QPushButton *>(QStringLiteral("help"))->click();
            // A mnemonic presses its button after a short animation.
            QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
            QTRY_COMPARE(help.shown.size(), 2);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // After the dialog closes, both requests carry context 20.
        QCOMPARE(help.shown, (QList<int>{20, 20}));
    }

    // The emulation, keyboard and session controls act at once, even when the dialog is cancelled.
    void immediateControls()
    {
        start();
        // Escape cancels the dialog after every control has been changed.
        openDialog([](QWidget *dialog) {
            item(dialog, "terminalEmulation", "VT52")->click();
            item(dialog, "keyboardEmulation", "VT220")->click();
            box(dialog, "processAll")->click();
            box(dialog, "addLf")->click();
            box(dialog, "confirmHangup")->click();
            box(dialog, "exitOnDisconnect")->click();
            box(dialog, "doorway")->click();
            spin(dialog, "rows")->setValue(40);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(session->termemu().emulation(), 2);
        // Choosing VT220 on the keyboard stores VT220N both in the settings and in the session's
        // keyboard emulator.
        QCOMPARE(keyboard.emulationType, QStringLiteral("VT220N"));
        QCOMPARE(session->keyEmu().emulation(), QStringLiteral("VT220N"));
        QVERIFY(session->keyEmu().processAll());
        QVERIFY(keyboard.addLf);
        QVERIFY(!controller->options().confirmHangup);
        QVERIFY(controller->options().exitOnDisconnect);
        // What waits for OK did not happen.
        QCOMPARE(terminal().pageHeight(), 25);
        QVERIFY(!terminal().doorway());
        // The -1 default shows that Doorway was never written, while TermFormw already holds a
        // positive value although the dialog was cancelled.
        QCOMPARE(store->ReadSettingInteger(QString(), QStringLiteral("Doorway"), -1), -1);
        QVERIFY(store->ReadSettingInteger(QString(), QStringLiteral("TermFormw"), -9) > 0);
        // The emulation and exit-on-disconnect values reach the store only through SaveTermFont.
        controller->SaveTermFont();
        QCOMPARE(store->read(Setting::TermEmu), 2);
        QCOMPARE(store->read(Setting::Exitondis), true);
    }

    // OK applies the grid, colours and doorway; Yellow with Bold is saved as 11.
    void okApplies()
    {
        start();
        openDialog([](QWidget *dialog) {
            item(dialog, "foreground", "Yellow")->click();
            box(dialog, "foregroundBold")->setChecked(true);
            item(dialog, "background", "Blue")->click();
            spin(dialog, "rows")->setValue(30);
            spin(dialog, "columns")->setValue(90);
            box(dialog, "doorway")->click();
            box(dialog, "mapF")->click();
            // Alt+O presses OK through its mnemonic.
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        });
        QCOMPARE(terminal().pageHeight(), 30);
        QCOMPARE(terminal().columns(), 90);
        QVERIFY(terminal().doorway());
        QCOMPARE(store->read(Setting::Doorway), true);
        // With true as the default, reading false shows that unticking mapF actually wrote AllKeys
        // as false.
        QCOMPARE(store->ReadSettingBool(QString(), QStringLiteral("AllKeys"), true), false);
        QVERIFY(!keyboard.mapF);
        // With the doorway on, the Phone and Scripts buttons lose their & mnemonics; turning the
        // doorway off below restores &Phone and &Scripts.
        QCOMPARE(windowButton(*window, "PhoneBtn")->text(), QStringLiteral("Phone"));
        QCOMPARE(windowButton(*window, "ScriptsBtn")->text(), QStringLiteral("Scripts"));
        QCOMPARE(window->frameGeometry().size(), fittedSize());
        terminal().clearScreen();
        // An empty notice still ends its line, so the x written next lands on row 1 with the
        // colours chosen in the dialog: 11 on 4.
        window->DisplayTerm(QString());
        session->writeText("x");
        QCOMPARE(terminal().screen().cell(1, 0).fg, 11);
        QCOMPARE(terminal().screen().cell(1, 0).bg, 4);
        controller->SaveTermFont();
        QCOMPARE(store->read(Setting::TFontColor), 11);
        QCOMPARE(store->read(Setting::BColor), 4);
        QCOMPARE(store->read(Setting::Rows), 30);
        QCOMPARE(store->read(Setting::Cols), 90);

        // This time OK is pressed with its button instead of the mnemonic.
        openDialog([](QWidget *dialog) {
            box(dialog, "doorway")->click();
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        QCOMPARE(windowButton(*window, "PhoneBtn")->text(), QStringLiteral("&Phone"));
        QCOMPARE(windowButton(*window, "ScriptsBtn")->text(), QStringLiteral("&Scripts"));
    }

    void adminRefusalOpensNothing()
    {
        start();
        // The check refuses only after start(), so the trigger must consult it once and open no
        // dialog.
        adminAllows = false;
        bool opened = false;
        // Closes any modal dialog that does open, so a wrongly opened one is recorded and cannot
        // block the test.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                opened = true;
                dialog->close();
            }
        });
        window->actions().termOptions.terminalOptions->trigger();
        // Lets the queued timer run before the results are checked.
        QTest::qWait(20);
        QCOMPARE(adminChecks, 1);
        QVERIFY(!opened);
        // TermFormw keeps the -9 default, so nothing was written without the dialog.
        QCOMPARE(store->ReadSettingInteger(QString(), QStringLiteral("TermFormw"), -9), -9);
    }

    // "Terminal Font" asks for a fixed-pitch font and resets the grid to 80x25; the pop-up's "Font"
    // restores the stored grid. Both fit the window to the new cell.
    void fontCommands()
    {
        store->write(Setting::Rows, 30);
        store->write(Setting::Cols, 100);
        start();
        const int height = terminal().charHeight();
        // The larger pixel size must give taller cells than the font that start() loaded.
        QFont large(QStringLiteral("Terminal"));
        large.setPixelSize(20);
        fonts.answer = large;
        openDialog([](QWidget *dialog) {
            // The terminalFont button requests a fixed-pitch font and resets the grid to 80x25,
            // and both stick even though the dialog is then cancelled.
            dialog->findChild<QPushButton *>(QStringLiteral("terminalFont"))->click();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(terminal().charHeight() > height);
        QCOMPARE(terminal().pageHeight(), 25);
        QCOMPARE(terminal().columns(), 80);

        QFont small(QStringLiteral("Terminal"));
        small.setPixelSize(10);
        fonts.answer = small;
        // The pop-up's Font command requests any pitch and restores the stored 30x100 grid.
        window->actions().termOptions.font->trigger();
        QVERIFY(terminal().charHeight() < height);
        QCOMPARE(terminal().pageHeight(), 30);
        QCOMPARE(terminal().columns(), 100);
        QCOMPARE(window->frameGeometry().size(), fittedSize());
        QCOMPARE(fonts.fixedPitchAsked, (QList<bool>{true, false}));

        // With no answer, the font and the window size stay as they are.
        fonts.answer.reset();
        const QSize before = window->size();
        window->actions().termOptions.font->trigger();
        QCOMPARE(window->size(), before);

        controller->SaveTermFont();
        // Saved as a negative pixel height: the 10-pixel font gives -10.
        QCOMPARE(store->read(Setting::TFontHeight), -10);
        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Across start-up and the three font requests, the log holds exactly two SizeToFOnt
        // entries.
        QCOMPARE(file.readAll().count("SizeToFOnt"), 2);
    }
};

QTEST_MAIN(TerminalOptionsTest)
#include "terminal_options.moc"
