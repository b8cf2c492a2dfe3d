#include <QAction>
#include <QFile>
#include <QFrame>
#include <QSerialPort>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "app/Application.h"
#include "base/ProgramDir.h"
#include "base/RecordingPrompt.h"
#include "comms/ui/Terminal.h"
#include "support/LinePeers.h"
#include "support/PageText.h"

// The window's switches as a user meets them across runs: the port's log
// and trace follow the comport logging switch from the next connection on,
// and the status bar and hints come back as they were left.
class WindowOptionsTest : public QObject {
    Q_OBJECT

    RecordingPrompt prompt;
    Services services() { return {.prompt = &prompt}; }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QAction *entry(Application &application, QAction *WindowActions::*which)
    {
        return application.window().actions().window.*which;
    }
    // Started with no parameters, as from the desktop.
    void started(Application &application)
    {
        bool done = false;
        connect(&application, &Application::startupFinished, this, [&done] { done = true; });
        application.start({});
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    }
    // A session on a pseudo-terminal that receives `text`, then hang-up.
    void session(Application &application, PtyPair &pty, const QByteArray &text,
        QAction *WindowActions::*toggleWhileOnline)
    {
        application.start({QStringLiteral("-OPEN"), pty.near(), QStringLiteral("9600")});
        QTRY_VERIFY_WITH_TIMEOUT(application.state().online(), 20000);
        if (toggleWhileOnline)
            entry(application, toggleWhileOnline)->trigger();
        QSerialPort far;
        far.setPortName(pty.far());
        QVERIFY(far.open(QIODevice::ReadWrite));
        far.write(text);
        QVERIFY(far.waitForBytesWritten(5000));
        QTRY_VERIFY_WITH_TIMEOUT(
            pageText(application.window().terminal()).contains(QLatin1String(text)), 20000);
        application.window().actions().sessions.hangButton->click();
        QVERIFY(!application.port().isOpen());
    }

private slots:
    void init()
    {
        prompt.clear();
        const QString dir = ProgramDir::resolve();
        for (const char *name : {"Comport.Log", "Comport.Trc"})
            QFile::remove(dir + QLatin1String(name));
    }

    // Switched on while connected: nothing is written at that hang-up; the
    // switch is saved at exit, and the next run's connection is logged and
    // traced, both files written at hang-up.
    void comportLoggingFromNextConnection()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        const QString dir = ProgramDir::resolve();
        {
            Application first(services());
            QVERIFY(entry(first, &WindowActions::comportLogging)->isEnabled());
            session(first, pty, "first-run", &WindowActions::comportLogging);
            QVERIFY(entry(first, &WindowActions::comportLogging)->isChecked());
            QVERIFY(!QFile::exists(dir + QStringLiteral("Comport.Log")));
            QVERIFY(!QFile::exists(dir + QStringLiteral("Comport.Trc")));
            first.closeWithoutAsking();
        }
        Application second(services());
        session(second, pty, "second-run", nullptr);
        QVERIFY(entry(second, &WindowActions::comportLogging)->isChecked());
        for (const char *name : {"Comport.Log", "Comport.Trc"}) {
            const QByteArray text = contents(dir + QLatin1String(name));
            QVERIFY2(text.contains("|second-run|"), text.constData());
            QVERIFY2(!text.contains("first-run"), text.constData());
        }
    }

    // Hiding the status bar takes its height off the window, not off the
    // terminal; showing it gives it back. The state survives a restart.
    void showComStat()
    {
        {
            Application application(services());
            started(application);
            TMainform &window = application.window();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(entry(application, &WindowActions::showComStat)->isChecked());
            const int windowHeight = window.height();
            const int terminalHeight = window.terminal()->height();
            const int barHeight = window.statusBar()->height();
            QVERIFY(barHeight > 0);

            entry(application, &WindowActions::showComStat)->trigger();
            QVERIFY(!entry(application, &WindowActions::showComStat)->isChecked());
            QVERIFY(!window.statusBar()->isVisible());
            QTRY_COMPARE(window.height(), windowHeight - barHeight);
            QTRY_COMPARE(window.terminal()->height(), terminalHeight);

            entry(application, &WindowActions::showComStat)->trigger();
            QVERIFY(window.statusBar()->isVisible());
            QTRY_COMPARE(window.height(), windowHeight);
            QTRY_COMPARE(window.terminal()->height(), terminalHeight);

            entry(application, &WindowActions::showComStat)->trigger();
            application.closeWithoutAsking();
        }
        Application again(services());
        started(again);
        QVERIFY(!entry(again, &WindowActions::showComStat)->isChecked());
        QVERIFY(!again.window().statusBar()->isVisibleTo(&again.window()));
        QVERIFY(!again.settings().read(Setting::ShowComStat));
        entry(again, &WindowActions::showComStat)->trigger();
        again.closeWithoutAsking();
    }

    // Hints off takes every tool tip away, written as SHowHint and read back.
    void showHints()
    {
        {
            Application application(services());
            started(application);
            QVERIFY(entry(application, &WindowActions::showHints)->isChecked());
            QCOMPARE(application.window().actions().sessions.hangButton->toolTip(),
                QStringLiteral("Hangup connection"));
            entry(application, &WindowActions::showHints)->trigger();
            QVERIFY(application.window().actions().sessions.hangButton->toolTip().isEmpty());
            QVERIFY(application.window().actions().window.exitButton->toolTip().isEmpty());
            QVERIFY(application.window().lights().first()->toolTip().isEmpty());
            application.closeWithoutAsking();
            QVERIFY(contents(application.settings().filePath()).contains("SHowHint"));
        }
        Application again(services());
        started(again);
        QVERIFY(!entry(again, &WindowActions::showHints)->isChecked());
        QVERIFY(again.window().actions().sessions.hangButton->toolTip().isEmpty());
        entry(again, &WindowActions::showHints)->trigger();
        QCOMPARE(again.window().lights().first()->toolTip(), QStringLiteral("Carrier"));
        again.closeWithoutAsking();
    }

    // The log starts with the program folder; the application and protocol
    // logging entries act at once and are checked as the stored switches say.
    void loggingEntries()
    {
        {
            QFile::remove(ProgramDir::resolve() + QStringLiteral("tarnexlog.txt"));
            Application application(services());
            started(application);
            const QByteArray firstLine
                = contents(ProgramDir::resolve() + QStringLiteral("tarnexlog.txt")).split('\n').first();
            QVERIFY2(
                firstLine.endsWith("Current Dir=" + ProgramDir::resolve().toUtf8()), firstLine.constData());
            QVERIFY(entry(application, &WindowActions::applicationLogging)->isChecked());
            QVERIFY(!entry(application, &WindowActions::protocolLogging)->isChecked());
            entry(application, &WindowActions::applicationLogging)->trigger();
            QVERIFY(!application.log().enabled());
            entry(application, &WindowActions::protocolLogging)->trigger();
            QCOMPARE(application.logging().historyFile(), ProgramDir::resolve() + QStringLiteral("prot.txt"));
            application.closeWithoutAsking();
        }
        QFile::remove(ProgramDir::resolve() + QStringLiteral("tarnexlog.txt"));
        Application again(services());
        started(again);
        QVERIFY(!entry(again, &WindowActions::applicationLogging)->isChecked());
        QVERIFY(entry(again, &WindowActions::protocolLogging)->isChecked());
        // Off from the start: not even the first lines create the file.
        QVERIFY(!QFile::exists(ProgramDir::resolve() + QStringLiteral("tarnexlog.txt")));
        entry(again, &WindowActions::applicationLogging)->trigger();
        entry(again, &WindowActions::protocolLogging)->trigger();
        again.closeWithoutAsking();
    }
};

QTEST_MAIN(WindowOptionsTest)
#include "window_options.moc"
