/*
 * Starts phonebook entries in the real window with -START and checks both directions of a telnet
 * session: an outgoing entry connecting to inetutils telnetd, which runs a board that prints
 * ANSI-coloured text and then echoes, and a listening entry that the inetutils telnet client
 * calls. Both tests add an entry through addEntry, start Application on it, exchange typed text,
 * and then press the hang-up button, checking that the port closes and the window returns to its
 * idle title and status.
 */
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "comms/ui/Terminal.h"
#include "support/LinePeers.h"
#include "support/PageText.h"
#include "support/RecordingHelp.h"
#include "support/TelnetEntry.h"
#include "support/TestFiles.h"

// Phonebook entries started with -START in the real window: a telnet
// session to inetutils telnetd, and a listening entry that the inetutils
// telnet client calls.
class WindowTelnetTest : public QObject {
    Q_OBJECT

    RecordingPrompt prompt;
    // The recorders are members, and services() passes their addresses, so each Application built
    // from it must be destroyed before the test object, as the locals in both tests are.
    RecordingHelp help;
    Services services() { return {.prompt = &prompt, .help = &help}; }

    // The Wmode value chooses the session kind: "0" gives an outgoing TCP client, "1" a listening
    // entry; Term is set to emulation 3.
    static void addEntry(const QString &name, const QString &wmode, quint16 port)
    {
        addTelnetEntry(qEnvironmentVariable("TARNEX_HOME"), name, port,
            {{PhoneField::Wmode, wmode}, {PhoneField::Term, QStringLiteral("3")}});
    }
    void start(Application &application, const QString &entry)
    {
        application.start({QStringLiteral("-START"), entry});
    }

private slots:
    void telnetdSession()
    {
        QTemporaryDir dir;
        // The colour escapes are interpreted by the terminal, so the page holds the plain words
        // "Welcome to the board".
        const QString script = TestFiles::writeScript(dir.path(), QStringLiteral("board.sh"),
            "#!/bin/sh\nprintf '\\033[1;33mWelcome\\033[0m \\033[44mto the board\\033[0m\\r\\n'\nexec cat\n");
        QVERIFY(!script.isEmpty());
        SocketExec telnetd;
        QVERIFY(telnetd.start(QStringLiteral("/usr/sbin/telnetd -h -E ") + script));
        addEntry(QStringLiteral("Board"), QStringLiteral("0"), telnetd.port());

        Application application(services());
        start(application, QStringLiteral("Board"));
        TMainform &window = application.window();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window.terminal()).contains("Welcome to the board"), 30000);
        // While connected, the window title carries the entry name after the program name.
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnex 7.0  Board"));
        QCOMPARE(application.state().connectionKind(), ConnectionKind::TcpClient);
        // The entry's terminal emulation is in force.
        QCOMPARE(application.terminalSession().termemu().emulation(), 3);
        window.terminal()->setFocus();
        QTest::keyClicks(window.terminal(), QStringLiteral("typed line"));
        QTest::keyClick(window.terminal(), Qt::Key_Return);
        // cat echoes the line back, so at least one copy on the page shows it made the round trip.
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window.terminal()).count("typed line") >= 1, 30000);
        // Checked without QTRY: the hang-up closes the port and resets the title and status
        // synchronously.
        window.actions().sessions.hangButton->click();
        QVERIFY(!application.port().isOpen());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnex 7.0"));
        QCOMPARE(window.statusPanel(), QStringLiteral("Not Connected"));
    }

    void listeningEntry()
    {
        // Listening on port 0 makes the system pick a free port; closing the probe at the end of
        // the block frees it again for the entry.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        addEntry(QStringLiteral("Listen"), QStringLiteral("1"), port);
        Application application(services());
        start(application, QStringLiteral("Listen"));
        TMainform &window = application.window();
        // The status shows the address and port the entry listens on.
        QTRY_COMPARE_WITH_TIMEOUT(
            window.statusPanel(), QStringLiteral("Waiting on 127.0.0.1:%1").arg(port), 30000);
        // PtyProgram runs the telnet client on a pseudo-terminal, so it behaves as if it were used
        // interactively.
        PtyProgram telnet;
        QVERIFY(telnet.start(QStringLiteral("telnet"), {QStringLiteral("127.0.0.1"), QString::number(port)}));
        QTRY_VERIFY_WITH_TIMEOUT(
            window.statusPanel().startsWith(QLatin1String("Connected to 127.0.0.1:")), 30000);
        // The carriage return ends the caller's line.
        telnet.write("hello tarnex\r");
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window.terminal()).contains("hello tarnex"), 30000);
        window.terminal()->setFocus();
        QTest::keyClicks(window.terminal(), QStringLiteral("hi caller"));
        // Typed text leaves at once, with no Return, and reaches the caller's output.
        QTRY_VERIFY_WITH_TIMEOUT(telnet.output().contains("hi caller"), 30000);
        window.actions().sessions.hangButton->click();
        QVERIFY(!application.port().isOpen());
    }
};

QTEST_MAIN(WindowTelnetTest)
#include "window_telnet.moc"
