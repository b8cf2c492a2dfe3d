/*
 * Runs whole sessions in a real Application, with a local QTcpServer acting as the remote host,
 * and starts the built program as a child process for the signal, startup-timing and D-Bus cases.
 * Before each test, init opens the listener on a fresh port. It keeps the newest accepted socket
 * in peer and everything that socket reads in atHost. cleanup closes the listener and drops its
 * connection, so each init adds the only handler. startSession passes -TCP with the listener's
 * port, then waits for the socket, the status text and the online state. The prompt records every
 * question asked and returns the answer the test preset.
 */
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "comms/ui/Terminal.h"
#include "support/LinePeers.h"
#include "support/PageText.h"
#include "support/TelnetEntry.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <QProcess>
#include <QSerialPort>

#include <csignal>

// Sessions in the real window, from the command line to hang-up: a TCP
// host's output on the screen, typed keys at the host, the host leaving,
// exit while online, a refused connection, and a serial line on a
// pseudo-terminal opened with -OPEN.
class WindowSessionsTest : public QObject {
    Q_OBJECT

    QTcpServer host;
    // The host's side of the newest accepted connection. It is null until the application
    // connects, which is what the waits poll on.
    QTcpSocket *peer = nullptr;
    // Every byte the application sent to the host since init, appended on each readyRead.
    QByteArray atHost;
    RecordingPrompt prompt;
    // Every Application built here gets the same prompt, so a test can preset answers and read
    // back the texts asked.
    Services services() { return {.prompt = &prompt}; }

    void startSession(Application &application)
    {
        application.start(
            {QStringLiteral("-TCP"), QStringLiteral("127.0.0.1"), QString::number(host.serverPort())});
        // The timeouts only bound the wait on slow machines; a QTRY macro returns as soon as its
        // condition holds.
        QTRY_VERIFY_WITH_TIMEOUT(peer != nullptr, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(application.window().statusPanel(),
            QStringLiteral("Connected to 127.0.0.1:%1").arg(host.serverPort()), 20000);
        QVERIFY(application.state().online());
    }

private slots:
    void init()
    {
        prompt.clear();
        peer = nullptr;
        atHost.clear();
        // listen without a port lets the system pick a free one, which serverPort() reads back
        // later.
        QVERIFY(host.listen(QHostAddress::LocalHost));
        // cleanup removes this connection with host.disconnect(this), so handlers do not pile up
        // on the shared server across tests.
        connect(&host, &QTcpServer::newConnection, this, [this] {
            // A socket of an earlier test may still deliver after peer is reset.
            QTcpSocket *socket = host.nextPendingConnection();
            // peer is overwritten on every accept, so it always names the latest socket.
            peer = socket;
            // The lambda reads from its captured socket, not from peer, because peer may already
            // name a newer connection.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { atHost += socket->readAll(); });
        });
    }
    void cleanup()
    {
        host.close();
        // Without this, the next init would add a second newConnection handler to the same server
        // object.
        host.disconnect(this);
    }

    void sessionFromCommandLine()
    {
        Application application(services());
        startSession(application);
        TMainform &window = application.window();
        // A TCP session shows "Winsock" in the line panel.
        QCOMPARE(window.linePanel(), QStringLiteral("Winsock"));
        // The carrier light is lit while connected, and every light out after hang-up.
        const auto lit = [&window](int light) {
            // A light counts as lit only when its window background colour is exactly red.
            return window.lights().at(light)->palette().color(QPalette::Window) == QColor(Qt::red);
        };
        QVERIFY(lit(0));

        // The host's words arrive wrapped in escape sequences. Only the plain words are checked,
        // so the attributes must not split them on screen.
        peer->write("\x1b[1;33mhello from the host\x1b[0m\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window.terminal()).contains("hello from the host"), 20000);
        // "Connected!" is written by the application itself, not sent by the host.
        QVERIFY(pageText(window.terminal()).contains("Connected!"));

        window.terminal()->setFocus();
        QTest::keyClicks(window.terminal(), QStringLiteral("ls"));
        QTest::keyClick(window.terminal(), Qt::Key_Return);
        // Return goes out as a carriage return, so the host receives "ls\r".
        QTRY_VERIFY_WITH_TIMEOUT(atHost.contains("ls\r"), 20000);

        // The clock counts the connection's time and keeps it after hang-up.
        auto *clock = window.findChild<QLabel *>(QStringLiteral("lblTime"));
        // This accepts 00:00:01 through 00:00:09: the clock has ticked at least once and is still
        // within its first ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            clock->text().startsWith(QLatin1String("00:00:0")) && clock->text() != "00:00:00", 5000);
        // The checks that follow do not wait, so the hang-up must have taken effect by the time
        // trigger() returns.
        window.actions().sessions.hangup->trigger();
        QVERIFY(!application.state().online());
        QVERIFY(!application.port().isOpen());
        QCOMPARE(window.linePanel(), QStringLiteral("Offline"));
        QCOMPARE(window.statusPanel(), QStringLiteral("Not Connected"));
        // Lights 0 through 4 must all be dark after the hang-up.
        for (int light = 0; light < 5; ++light)
            QVERIFY(!lit(light));
        // The host sees the close only once socket events have run, so this check is polled.
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
        const QString kept = clock->text();
        // The wait is longer than one second, so a clock still counting seconds would change the
        // shown text.
        QTest::qWait(1100);
        QCOMPARE(clock->text(), kept);
    }

    // "#" opens Sessions; Enter on the filter's single match dials it.
    void dialFromPhonebook()
    {
        // The phonebook lives under TARNEX_HOME. It is removed first so that only the two entries
        // below exist.
        const QString home = QDir(qEnvironmentVariable("TARNEX_HOME")).absolutePath() + QLatin1Char('/');
        QFile::remove(home + QStringLiteral("Phone.Dat"));
        addTelnetEntry(home, QStringLiteral("Alpha Board"), host.serverPort());
        // The second entry is never dialled. It gives the filter something to exclude, so "alpha"
        // leaves a single match.
        addTelnetEntry(home, QStringLiteral("Beta Board"), 9);
        Application application(services());
        QSignalSpy started(&application, &Application::startupFinished);
        application.start({});
        // Starting with no arguments opens no session; startupFinished marks the point where the
        // dial button can be used.
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 20000);
        QString shown;
        // The Sessions dialog is modal, so click() below blocks in its event loop. The zero-delay
        // timer runs inside that loop and drives the dialog.
        QTimer::singleShot(0, this, [&shown] {
            QWidget *sessions = QApplication::activeModalWidget();
            // A failing QVERIFY here returns only from the lambda. shown then stays empty, and the
            // QCOMPARE below fails.
            QVERIFY(sessions);
            shown = sessions->windowTitle();
            auto *filter = sessions->findChild<QLineEdit *>(QStringLiteral("filter"));
            QTest::keyClicks(filter, QStringLiteral("alpha"));
            QTest::keyClick(filter, Qt::Key_Return);
        });
        application.window().actions().sessions.dialButton->click();
        // click() returns only after the dialog has closed, so shown is already set.
        QCOMPARE(shown, QStringLiteral("Sessions"));
        QCOMPARE(application.state().currentSessionName(), QStringLiteral("Alpha Board"));
        QTRY_VERIFY_WITH_TIMEOUT(peer != nullptr, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(application.state().online(), 20000);
        // An empty list means dialling raised no question and no message box.
        QVERIFY(prompt.texts().isEmpty());
        // This ends the online session without the exit confirmation that exitWhileOnline tests.
        application.closeWithoutAsking();
    }

    void hostLeaves()
    {
        Application application(services());
        startSession(application);
        // The host closes its side; the application has to notice this by itself.
        peer->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(!application.state().online(), 20000);
        // Lower-case "connected" here differs from the "Not Connected" shown after a local
        // hang-up, and each is compared exactly.
        QCOMPARE(application.window().statusPanel(), QStringLiteral("Not connected"));
        QCOMPARE(application.window().linePanel(), QStringLiteral("Offline"));
        QVERIFY(pageText(application.window().terminal()).contains("Disconnected"));
    }

    // Exit while online asks first; Cancel keeps the session, OK hangs up.
    void exitWhileOnline()
    {
        Application application(services());
        startSession(application);
        TMainform &window = application.window();
        // The next question returns false, which is Cancel, and nothing is shown.
        prompt.answerChoice(false);
        window.actions().window.exitButton->click();
        // The window is still visible because the cancelled exit did not close it.
        QVERIFY(window.isVisible());
        QCOMPARE(prompt.texts(), QStringList{"You are online! Are you sure you want to exit?"});
        QVERIFY(application.state().online());
        // The exit button stays enabled after the cancel, so the user can exit again.
        QVERIFY(window.actions().window.exitButton->isEnabled());
        prompt.answerChoice(true);
        // close() returns true only when the close is accepted; with the OK answer it goes through
        // and the port closes.
        QVERIFY(window.close());
        QVERIFY(!application.port().isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
    }

    // With the confirmation off, exit while online hangs up without asking.
    void exitWithoutConfirmation()
    {
        Application application(services());
        // The confirmation is switched off before the session starts. It is written back at the
        // end so later tests find it set as they expect.
        application.settings().write(Setting::ConfirmH, false);
        startSession(application);
        QVERIFY(application.window().close());
        QVERIFY(prompt.texts().isEmpty());
        QVERIFY(!application.port().isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
        application.settings().write(Setting::ConfirmH, true);
    }

    // A host that cannot be reached: the error notice, and the port closed a second later.
    void connectionRefused()
    {
        // The port number is read, then the listener is closed, so nothing accepts a connection on
        // that port.
        const quint16 unused = host.serverPort();
        host.close();
        Application application(services());
        application.start({QStringLiteral("-TCP"), QStringLiteral("127.0.0.1"), QString::number(unused)});
        // Each notice is polled separately because the second one follows the first after a delay.
        QTRY_VERIFY_WITH_TIMEOUT(pageText(application.window().terminal()).contains("Winsock Error"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            pageText(application.window().terminal()).contains("Port has been closed"), 20000);
        QVERIFY(!application.state().online());
        QVERIFY(!application.port().isOpen());
    }

    // -OPEN with a device path and a baud rate: the notice, the port open
    // at that rate, bytes both ways; -OPEN of a port that cannot be opened
    // leaves the window offline.
    void directSerialLine()
    {
        // The application opens the near path; the test opens the far path as the device.
        PtyPair pty;
        QVERIFY(pty.start());
        Application application(services());
        // This uses lower-case "-open", while the second application below uses "-OPEN", so both
        // spellings are exercised.
        application.start({QStringLiteral("-open"), pty.near(), QStringLiteral("9600")});
        QTRY_VERIFY_WITH_TIMEOUT(application.state().online(), 20000);
        TMainform &window = application.window();
        // A long path runs over into the next line.
        const QString screen = pageText(window.terminal()).remove(QLatin1Char('\n'));
        // The two spaces between the path and the rate are part of the notice; on failure,
        // QVERIFY2 prints the screen as read.
        QVERIFY2(
            screen.contains(QStringLiteral("Connected to COM %1  9600").arg(pty.near())), qPrintable(screen));
        QCOMPARE(application.port().serialSettings().baud, 9600);
        QSerialPort far;
        far.setPortName(pty.far());
        QVERIFY(far.open(QIODevice::ReadWrite));
        far.write("from the device\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window.terminal()).contains("from the device"), 20000);
        window.terminal()->setFocus();
        QTest::keyClicks(window.terminal(), QStringLiteral("at"));
        QByteArray got;
        // Each poll appends to got, because the typed bytes may arrive over more than one read.
        QTRY_VERIFY_WITH_TIMEOUT((got += far.readAll()).contains("at"), 20000);
        // This uses hangButton, where sessionFromCommandLine triggers the hang-up action; both
        // must end the session.
        window.actions().sessions.hangButton->click();
        QVERIFY(!application.port().isOpen());
        QCOMPARE(window.linePanel(), QStringLiteral("Offline"));

        Application missing(services());
        // The -OPEN device does not exist, and the -TCP that follows has a host but no port. The
        // application must stay offline. There is no event to wait for, so a fixed 300 ms pause is
        // used.
        missing.start({QStringLiteral("-OPEN"), QStringLiteral("/dev/no-such-tty"), QStringLiteral("-TCP"),
            QStringLiteral("127.0.0.1")});
        QTest::qWait(300);
        QVERIFY(!missing.state().online());
        QVERIFY(!missing.port().isOpen());
    }

    // A signal closes the program the usual way, hanging up, without asking
    // although it is online.
    void signalsCloseWithoutAsking_data()
    {
        QTest::addColumn<int>("signalNumber");
        // Each row runs the test once, sending that signal.
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsCloseWithoutAsking()
    {
        QFETCH(int, signalNumber);
        TLog log;
        // The store is opened on the same folders the child process resolves from the environment,
        // so the test reads what the child writes. The log callback discards messages.
        SettingsStore store(SettingsFolders::fromEnvironment(), log, [](const QString &) {});
        // A width no window has: the close writes the real one.
        store.write(Setting::MainformW, 1);
        // A separate process is needed because the signal is delivered to the whole process.
        QProcess tarnex;
        tarnex.setProcessChannelMode(QProcess::ForwardedChannels);
        tarnex.start(qEnvironmentVariable("TARNEX_BUILD_DIR") + QStringLiteral("/app/tarnex"),
            {QStringLiteral("-TCP"), QStringLiteral("127.0.0.1"), QString::number(host.serverPort())});
        QVERIFY(tarnex.waitForStarted());
        // A connection at the host proves the child is online before the signal is sent.
        QTRY_VERIFY_WITH_TIMEOUT(peer != nullptr, 30000);
        ::kill(pid_t(tarnex.processId()), signalNumber);
        QVERIFY(tarnex.waitForFinished(30000));
        // A process killed by an unhandled signal would report CrashExit. NormalExit with code 0
        // means the program handled the signal and returned.
        QCOMPARE(tarnex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tarnex.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
        // Any width above 1 shows that the close path saved the window's settings.
        QVERIFY(store.read(Setting::MainformW) > 1);
    }

    // --measure-startup starts as usual, closes the usual way and tells how long the start took.
    void measureStartup()
    {
        QProcess tarnex;
        tarnex.start(qEnvironmentVariable("TARNEX_BUILD_DIR") + QStringLiteral("/app/tarnex"),
            {QStringLiteral("--measure-startup")});
        QVERIFY(tarnex.waitForFinished(30000));
        QCOMPARE(tarnex.exitCode(), 0);
        // The output must be exactly two words, such as "startup-ms 412".
        const QList<QByteArray> words = tarnex.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[0], QByteArray("startup-ms"));
        bool ok = false;
        // ok is checked because toInt returns 0 for text that is not a number, and 0 alone would
        // pass.
        QVERIFY(words[1].toInt(&ok) >= 0 && ok);
    }

    // Other processes post the window's messages over a private session bus:
    // MsgHangup hangs up, MsgClose closes. A second Tarnex started meanwhile
    // finds the name taken and still runs.
    void postMessageOverDBus()
    {
        // A private daemon keeps the test off the user's session bus; --print-address=1 writes the
        // bus address to standard output.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForReadyRead(10000));
        // The first output line is the address. Every child gets it through
        // DBUS_SESSION_BUS_ADDRESS, so all of them share this bus.
        const QString address = QString::fromLatin1(daemon.readLine().trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        const QString program = qEnvironmentVariable("TARNEX_BUILD_DIR") + QStringLiteral("/app/tarnex");

        QProcess tarnex;
        tarnex.setProcessEnvironment(environment);
        tarnex.setProcessChannelMode(QProcess::ForwardedChannels);
        tarnex.start(program,
            {QStringLiteral("-TCP"), QStringLiteral("127.0.0.1"), QString::number(host.serverPort())});
        QTRY_VERIFY_WITH_TIMEOUT(peer != nullptr, 30000);

        QProcess second;
        second.setProcessEnvironment(environment);
        // The second instance exits by itself under --measure-startup. Exit code 0 shows it ran
        // although the first instance already holds the name.
        second.start(program, {QStringLiteral("--measure-startup")});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);

        // post runs a gdbus call on the private bus with the message number and 0 as arguments. It
        // returns true only if gdbus finished within 10 s with exit code 0.
        const auto post = [&](uint number) {
            QProcess gdbus;
            gdbus.setProcessEnvironment(environment);
            gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QStringLiteral("Tarnex69.TarnexApp"), QStringLiteral("--object-path"),
                    QStringLiteral("/"), QStringLiteral("--method"),
                    QStringLiteral("Tarnex69.ITarnexApp.PostMessage"), QString::number(number),
                    QStringLiteral("0")});
            return gdbus.waitForFinished(10000) && gdbus.exitCode() == 0;
        };
        // After this message, the host must see its socket closed while the process keeps running.
        QVERIFY(post(1823));
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
        QVERIFY(tarnex.state() == QProcess::Running);
        // This message must end the process with exit code 0.
        QVERIFY(post(1830));
        QVERIFY(tarnex.waitForFinished(30000));
        QCOMPARE(tarnex.exitCode(), 0);
        // Under --nofork the daemon runs until it is stopped, so it is killed and reaped here.
        daemon.kill();
        daemon.waitForFinished();
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(WindowSessionsTest)
#include "window_sessions.moc"
