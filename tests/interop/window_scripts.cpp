/*
 * Drives the real application window against inetutils telnetd running small shell-script boards,
 * and checks Tarnex scripts end to end: a phonebook entry's startup script, Script > Run from the
 * picker, a hang-up that stops a waiting script, and Script > Record saving typed lines as a .scr
 * file. Each test writes its board and scripts into a QTemporaryDir, starts telnetd on the board
 * through SocketExec, and adds a telnet entry for that port under TARNEX_HOME. Application is then
 * started with -START and the entry name. RecordingPrompt collects the prompts shown and hands
 * back queued file answers, so no dialog waits for a person.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "comms/ui/Terminal.h"
#include "script/ui/TScrDialog.h"
#include "support/LinePeers.h"
#include "support/PageText.h"
#include "support/RecordingHelp.h"
#include "support/TelnetEntry.h"
#include "support/TestFiles.h"

// Script > Record in the real window, typing at a login on inetutils
// telnetd; the recording is saved as a script.
class WindowScriptsTest : public QObject {
    Q_OBJECT

    // Script > Run, choosing path in the picker.
    void runFromPicker(Application &app, const QString &path)
    {
        // The run action opens a modal picker, so the zero-delay timer is queued first and fires
        // inside the picker's event loop, once the dialog exists as the active modal widget.
        QTimer::singleShot(0, this, [path] {
            auto *picker = qobject_cast<TScrDialog *>(QApplication::activeModalWidget());
            QVERIFY(picker);
            picker->fileEdit()->setText(path);
            picker->okClicked();
        });
        // Triggering Run opens the picker that the queued lambda fills in and accepts.
        app.window().actions().scripts.run->trigger();
    }

private slots:
    // TARNEX_HOME is joined to the file name with no separator, so it must end with one; removing
    // the phonebook keeps entries from one test out of the next.
    void init() { QFile::remove(qEnvironmentVariable("TARNEX_HOME") + QStringLiteral("Phone.Dat")); }

    // An entry's startup script runs once the telnet session is up.
    void startupScriptRuns()
    {
        // Holds the board and the scripts, and is deleted with them when the test returns.
        QTemporaryDir dir;
        // The board prompts "Name?", reads one line, greets with it, then exec cat echoes
        // everything after that, which is why "Name? robot" shows on the page.
        const QString board = TestFiles::writeScript(dir.path(), QStringLiteral("board.sh"),
            "#!/bin/sh\nprintf 'Name? '\nread name\nprintf 'Hi %s\\r\\n' \"$name\"\nexec cat\n");
        // In the script, ^M is the carriage return that ends the typed name; the second Wait holds
        // the script until the greeting arrives.
        const QString login = TestFiles::writeScript(dir.path(), QStringLiteral("login.scr"),
            "Wait 'Name?' 300\nSend 'robot^M'\nWait 'Hi' 300\nDisplay 'logged in'\n");
        SocketExec telnetd;
        // -E runs the board instead of a login program, and -h keeps telnetd from printing host
        // details ahead of it.
        QVERIFY(telnetd.start(QStringLiteral("/usr/sbin/telnetd -h -E ") + board));
        const QString home = qEnvironmentVariable("TARNEX_HOME");
        // Setting the entry's Script field is what makes login.scr run once the session connects.
        addTelnetEntry(home, QStringLiteral("Auto"), telnetd.port(), {{PhoneField::Script, login}});

        RecordingPrompt prompt;
        RecordingHelp help;
        Application app({.prompt = &prompt, .help = &help});
        app.start({QStringLiteral("-START"), QStringLiteral("Auto")});
        // The 30 s limit covers the telnet connection, the board's prompt and both waits in the
        // script.
        QTRY_VERIFY_WITH_TIMEOUT(
            pageText(app.window().terminal()).contains(QStringLiteral("logged in")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(app.window().statusPanel(), QStringLiteral("Script complete"), 10000);
        // The board echoed the name the script sent.
        QVERIFY(pageText(app.window().terminal()).contains(QStringLiteral("Name? robot")));
        // Neither starting the entry nor running its script asked the user anything.
        QVERIFY(prompt.shown().isEmpty());

        // Hanging up stops a script in the middle of its wait.
        const QString waiter
            = TestFiles::writeScript(dir.path(), QStringLiteral("wait.scr"), "Wait 'never' 30000\n");
        // The board never sends "never", so this script is still waiting when runFromPicker
        // returns.
        runFromPicker(app, waiter);
        QVERIFY(app.state().scriptRunning());
        QVERIFY(app.scripts().script().running());
        // Checked right after the trigger with no QTRY, so the hang-up must stop the script and
        // clear the running state synchronously.
        app.window().actions().sessions.hangup->trigger();
        QVERIFY(!app.scripts().script().running());
        QVERIFY(!app.state().scriptRunning());
        QVERIFY(app.window().actions().scripts.run->isEnabled());
    }

    void recordALogin()
    {
        QTemporaryDir dir;
        // Two prompts, each answered by one typed line, then a "$ " prompt and an echoing cat.
        const QString board = TestFiles::writeScript(dir.path(), QStringLiteral("login.sh"),
            "#!/bin/sh\nprintf 'board login: '\nread user\nprintf 'Password: '\nread pass\n"
            "printf 'Welcome %s\\r\\n$ '\nexec cat\n");
        SocketExec telnetd;
        QVERIFY(telnetd.start(QStringLiteral("/usr/sbin/telnetd -h -E ") + board));
        const QString home = qEnvironmentVariable("TARNEX_HOME");
        addTelnetEntry(home, QStringLiteral("Board"), telnetd.port());

        RecordingPrompt prompt;
        RecordingHelp help;
        Application app({.prompt = &prompt, .help = &help});
        app.start({QStringLiteral("-START"), QStringLiteral("Board")});
        Terminal *terminal = app.window().terminal();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(terminal).contains(QStringLiteral("login:")), 30000);

        // While recording, Record is disabled and Halt Record enabled, so only one recording runs
        // at a time.
        app.window().actions().scripts.record->trigger();
        QCOMPARE(app.window().statusPanel(), QStringLiteral("Recording script"));
        QVERIFY(!app.window().actions().scripts.record->isEnabled());
        QVERIFY(app.window().actions().scripts.haltRecord->isEnabled());
        terminal->setFocus();
        // Keystrokes are sent to the terminal widget, which is where the recorder picks them up.
        QTest::keyClicks(terminal, QStringLiteral("ann"));
        QTest::keyClick(terminal, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(terminal).contains(QStringLiteral("Password:")), 30000);
        // The caret is typed literally; in the saved file each typed ^ appears as ^^^^, while
        // Return appears as ^M.
        QTest::keyClicks(terminal, QStringLiteral("s^cret"));
        QTest::keyClick(terminal, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(terminal).contains(QStringLiteral("Welcome")), 30000);

        // Given without extension; the saved file is found at this path plus ".scr".
        const QString saved = dir.filePath(QStringLiteral("login"));
        // The file answer is queued before Halt Record, because halting opens the save prompt at
        // once.
        prompt.answerFiles({saved});
        app.window().actions().scripts.haltRecord->trigger();
        QCOMPARE(app.window().statusPanel(), QStringLiteral("Script record complete"));
        // Each Send is preceded by a Wait on part of the prompt seen before typing and an If
        // Timeout End that jumps to the closing :End label, seven lines in all.
        QCOMPARE(TestFiles::read(saved + QStringLiteral(".scr")),
            QByteArray("Wait 'login' 300\nIf Timeout End\nSend 'ann^M'\n"
                       "Wait 'sword' 300\nIf Timeout End\nSend 's^^^^cret^M'\n:End\n"));
        // A telnet session asks nothing about the entry's default script.
        QCOMPARE(prompt.shown().size(), 1);
        // Record is enabled again once the recording is saved.
        QVERIFY(app.window().actions().scripts.record->isEnabled());

        // Cancelling the save keeps the lines for the next recording.
        app.window().actions().scripts.record->trigger();
        // No file answer is queued this time, so the save prompt is cancelled.
        app.window().actions().scripts.haltRecord->trigger();
        QCOMPARE(app.window().statusPanel(), QStringLiteral("Canceled script"));
        // The seven lines of the first recording, the same count as the saved file.
        QCOMPARE(app.scripts().recorder().lines().size(), 7);

        // The recording logs in on its own, headless, to the same board.
        QProcess tool;
        // The headless tarnex-script tool replays the saved file over plain TCP to the same
        // telnetd port, with no window involved.
        tool.start(
            qEnvironmentVariable("TARNEX_BUILD_DIR") + QStringLiteral("/tools/tarnex-script/tarnex-script"),
            {QStringLiteral("run"), saved + QStringLiteral(".scr"), QStringLiteral("--tcp"),
                QStringLiteral("127.0.0.1:%1").arg(telnetd.port())});
        // A non-zero exit code fails the test with the tool's stderr as the message.
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        // Both prompts were met (a time-out would end with TIMEOUT).
        QVERIFY(tool.readAllStandardOutput().contains("Password:"));

        // Script > Run on the open session: the picker starts it, the menu
        // follows, and the end is reported.
        const QString echo = dir.filePath(QStringLiteral("echo.scr"));
        // writeScript returns an empty path when it cannot write the file.
        QVERIFY(!TestFiles::writeScript(dir.path(), QStringLiteral("echo.scr"),
            "Send 'hello there^M'\nWait 'there' 200\nIf Timeout Out\nDisplay 'heard it'\n:Out\n")
                     .isEmpty());
        // echo.scr sends a line that cat echoes back, then waits for part of it.
        runFromPicker(app, echo);
        // A short script may finish before control returns here, so either state passes.
        QVERIFY(
            app.state().scriptRunning() || app.window().statusPanel() == QStringLiteral("Script complete"));
        QTRY_COMPARE_WITH_TIMEOUT(app.window().statusPanel(), QStringLiteral("Script complete"), 20000);
        QVERIFY(pageText(terminal).contains(QStringLiteral("heard it")));
        // The script's polling of the line is no socket error.
        QVERIFY(!pageText(terminal).contains(QStringLiteral("Winsock Error")));
        // The session stays open after the script ends.
        QVERIFY(app.port().isOpen());
        QVERIFY(!app.state().scriptRunning());
        QVERIFY(app.window().actions().scripts.run->isEnabled());
        // With no script running, Run is enabled and Stop disabled.
        QVERIFY(!app.window().actions().scripts.stop->isEnabled());
    }
};

QTEST_MAIN(WindowScriptsTest)
#include "window_scripts.moc"
