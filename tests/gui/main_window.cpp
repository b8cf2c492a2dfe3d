/*
 * Checks how the main window is built, using Qt Test. It covers the visible captions of each menu,
 * the tool-bar wiring, the status-bar defaults, hint toggling, the doorway caption mode, enabling
 * and disabling controls, and the close-query hook. Each test builds its own TMainform over the
 * one TerminalSession the fixture owns. That session wraps a Comport which these tests never open.
 * Buttons, menus and entries are reached by object name through windowButton, windowMenu and
 * windowEntry, so those names are part of what the tests pin down.
 */
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/TMainform.h"
#include "comms/line/Comport.h"
#include "comms/terminal/TerminalSession.h"
#include "support/WindowParts.h"

// The main window as the user meets it: the tool bar and its menus with
// every caption, the status bar, the rules for captions and disabled
// controls, and the close query.
class MainWindowTest : public QObject {
    Q_OBJECT

    Comport port;
    // Initialised from port, which is declared first. If the two declarations were swapped, the
    // session would receive a Comport that had not been constructed yet.
    TerminalSession session{port};

    // Skips separators and hidden actions, so the lists in menus_data hold only what a user sees,
    // with ampersands kept as stored.
    static QStringList captions(const QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                texts << action->text();
        return texts;
    }

private slots:
    void menus_data()
    {
        // Each row pairs a menu's object name with its visible captions in order. A reordered,
        // renamed or newly visible entry therefore fails its row.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("session") << "PhoneMenu"
                                 << QStringList{"&Connections", "&Hangup", "Ca&pture Session", "&Status"};
        QTest::newRow("capture") << "CaptureSession1" << QStringList{"Start", "Stop", "View", "Options"};
        QTest::newRow("setup") << "TermMenu"
                               << QStringList{"&Setup", "&Local Echo", "S&crollBack", "Show Command line",
                                      "Show &Macros", "&Show Hints", "Show Com Stat", "&Keyboard"};
        QTest::newRow("setup submenu")
            << "Setup1"
            << QStringList{"&Terminal options", "&Sounds", "&Auto start", "T&elnet", "&Logging",
                   "&Directories", "Al&ias", "Comport naming", "Admin Password"};
        QTest::newRow("logging") << "Logging1"
                                 << QStringList{
                                        "&Application Logging", "&Protocol Logging", "&Comport Logging"};
        QTest::newRow("keyboard") << "Keyboard1" << QStringList{"&Setup", "&Numeric", "&Application"};
        QTest::newRow("transfer") << "TransMenu1"
                                  << QStringList{"&Send", "&Recieve", "Send pure &binary",
                                         "R&eceive pure binary", "&Options", "View &download dir",
                                         "View &upload dir"};
        QTest::newRow("script") << "scrmenu"
                                << QStringList{"&Run", "&New / Edit", "&Stop", "R&ecord", "&Halt Record"};
        QTest::newRow("print") << "Printmenu"
                               << QStringList{
                                      "Print &Window", "Print &Buffer", "Printer &Font", "Print Echo"};
        QTest::newRow("help") << "Helpmenu1" << QStringList{"&Help", "&About", "&Company web site"};
        // The terminal pop-up has no accelerators, unlike the tool-bar menus.
        QTest::newRow("terminal pop-up")
            << "TermPop"
            << QStringList{"Copy", "Paste", "Clear", "Print", "Capture Screen", "Cancel Transfer",
                   "Local Echo", "Font", "Scroll Back", "Comport"};
        QTest::newRow("comport") << "Comport1"
                                 << QStringList{"Drop DTR", "Raise DTR", "Raise RTS", "Drop RTS"};
    }
    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        TMainform window(session);
        // Fails the row cleanly when the menu is absent, before captions() would be handed a null
        // pointer.
        QVERIFY(windowMenu(window, menu));
        QCOMPARE(captions(windowMenu(window, menu)), entries);
    }

    // The tool bar drops its menus down from the button's body; the status
    // bar starts with its lights unlit and the clock at zero; the FTP entry
    // is hidden; the checked entries start checked.
    void layout()
    {
        TMainform window(session);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnex 7.0"));
        QCOMPARE(windowButton(window, "PhoneBtn")->menu(), windowMenu(window, "PhoneMenu"));
        // InstantPopup opens the menu on a press anywhere on the button, which the layout comment
        // above calls dropping down from the body.
        QCOMPARE(windowButton(window, "PhoneBtn")->popupMode(), QToolButton::InstantPopup);
        // DirectBtn acts directly and carries no menu.
        QVERIFY(!windowButton(window, "DirectBtn")->menu());
        QVERIFY(!windowEntry(window, "FTP1")->isVisible());
        QVERIFY(windowEntry(window, "Stop1")->isChecked());
        QVERIFY(windowEntry(window, "Overwrite1")->isChecked());
        QVERIFY(windowEntry(window, "Numeric1")->isChecked());
        // The status bar has five lights, the first with the tip Carrier.
        QCOMPARE(window.lights().size(), 5);
        QCOMPARE(window.lights().first()->toolTip(), QStringLiteral("Carrier"));
        QCOMPARE(windowButton(window, "btnHang")->text(), QStringLiteral("X"));
        QCOMPARE(windowButton(window, "btnFontUp")->toolTip(), QStringLiteral("Increase font size"));
        QCOMPARE(window.findChild<QLabel *>("lblTime")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(window.linePanel(), QString());
        QCOMPARE(window.statusPanel(), QString());
        // ShowBHint(true) fills in the tool tips and ShowBHint(false) clears them. Clearing also
        // removes the Carrier light's tip, which was set at start.
        window.ShowBHint(true);
        QCOMPARE(windowButton(window, "DirectBtn")->toolTip(), QStringLiteral("Direct"));
        window.ShowBHint(false);
        QCOMPARE(windowButton(window, "DirectBtn")->toolTip(), QString());
        QCOMPARE(window.lights().first()->toolTip(), QString());
        // Nothing acts before the code behind it exists.
        QVERIFY(!windowEntry(window, "Send1")->isEnabled());
    }

    // Doorway mode takes every accelerator off the tool bar and gives it back.
    void captionsForDoorway()
    {
        TMainform window(session);
        // Doorway captions drop every ampersand and relabel DirectBtn as Quick and TerminalBtn as
        // Setup.
        window.Setcaptions(true);
        QStringList texts;
        for (const char *name : {"PhoneBtn", "DirectBtn", "TerminalBtn", "TransferBtn", "ScriptsBtn",
                 "PrintBtn", "HelpBtn", "ExitBtn"})
            texts << windowButton(window, name)->text();
        QCOMPARE(
            texts, (QStringList{"Phone", "Quick", "Setup", "Transfer", "Scripts", "Print", "Help", "Exit"}));
        // A second call in doorway mode must change nothing further.
        window.Setcaptions(true);
        QCOMPARE(windowButton(window, "PhoneBtn")->text(), QStringLiteral("Phone"));
        // false restores the accelerated captions, for example S&cript and &Direct.
        window.Setcaptions(false);
        QCOMPARE(windowButton(window, "ScriptsBtn")->text(), QStringLiteral("S&cript"));
        QCOMPARE(windowButton(window, "DirectBtn")->text(), QStringLiteral("&Direct"));
    }

    void disableBtns()
    {
        TMainform window(session);
        // The argument is the enabled state: false turns off the listed buttons and the Hangup
        // entry, and true turns controls back on.
        window.DisableBtns(false);
        for (const char *name : {"PhoneBtn", "DirectBtn", "TerminalBtn", "ExitBtn", "PrintBtn"})
            QVERIFY2(!windowButton(window, name)->isEnabled(), name);
        QVERIFY(!windowEntry(window, "Hangup1")->isEnabled());
        window.DisableBtns(true);
        QVERIFY(windowButton(window, "ExitBtn")->isEnabled());
        // ScrollBack1 is an entry that DisableBtns(true) is expected to enable along with the
        // buttons.
        QVERIFY(windowEntry(window, "ScrollBack1")->isEnabled());
    }

    // Every close passes the close query.
    void closeQuery()
    {
        TMainform window(session);
        window.show();
        int asked = 0;
        bool answer = false;
        // The callback counts calls and returns the current answer, so one window checks both the
        // refused and the accepted close.
        window.setCloseQuery([&] {
            ++asked;
            return answer;
        });
        // A refused close returns false and leaves the window shown, after exactly one query.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(asked, 1);
        answer = true;
        // Changing only the captured answer lets the same close now succeed and hide the window.
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window.moc"
