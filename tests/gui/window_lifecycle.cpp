/*
 * Starts and closes the application against an emptied home folder and checks the log, the files
 * read at start and the settings kept for the next start. Each test wipes the home and config
 * folders first, so every Application it builds begins as a first start. The helper startAndWait
 * blocks until the startupFinished signal, or fails after 20 seconds. Log lines are reduced to
 * their message text, so the checks do not depend on date and time stamps. Tests that span two
 * runs destroy the first Application, usually by ending a scope, before building the second, so
 * the second reads what the first saved.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "extras/FirstStart.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedAdminDialogs.h"

#include <QAction>

// Start-up and close in their order: the log lines, the files read at
// start (aliases, icons), the what-is-new page on the first start only, and
// the window's place written at exit and used at the next start.
class WindowLifecycleTest : public QObject {
    Q_OBJECT

    QString home;
    // This records message texts so tests can check that none, or one, were shown.
    RecordingPrompt prompt;
    RecordingHelp help;
    // Only the prompt and the help service are replaced here. Tests that need more extend the
    // returned Services.
    Services services() { return {.prompt = &prompt, .help = &help}; }

    QString logText() const
    {
        QFile file(home + QStringLiteral("tarnexlog.txt"));
        // A missing or unreadable log gives an empty string, so a check that looks for a line then
        // fails rather than stopping.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Each line's message, without the date and time stamps.
    QStringList logMessages() const
    {
        QStringList messages;
        for (const QString &line : logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            messages << line.section(QStringLiteral(" - "), 2);
        return messages;
    }
    void startAndWait(Application &application)
    {
        bool started = false;
        // The flag is set by the startupFinished signal, and QTRY_VERIFY keeps the event loop
        // running until it is set.
        connect(&application, &Application::startupFinished, this, [&started] { started = true; });
        application.start({});
        QTRY_VERIFY_WITH_TIMEOUT(started, 20000);
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        home = qEnvironmentVariable("TARNEX_HOME");
        QVERIFY(!home.isEmpty());
        // Wiping both folders removes the settings, log and icons left by an earlier test.
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        QDir(qEnvironmentVariable("TARNEX_CONFIG_HOME")).removeRecursively();
        prompt.clear();
        help.shown.clear();
    }

    void firstStartAndExit()
    {
        // Lines end in both CRLF and LF, and /GO and /go differ in case. Expanding /Go must still
        // gather both bodies.
        writeFile(home + QStringLiteral("alias.ini"), "/GO first\r\n/go second\nnoblank\n");
        QDir().mkpath(home + QStringLiteral("Icons/more"));
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        QVERIFY(icon.save(home + QStringLiteral("Icons/more/b.ico")));
        // One icon sits in a subfolder and one at the top, and both are found, with a.ico listed
        // first.
        QVERIFY(icon.save(home + QStringLiteral("Icons/a.ico")));
        int savedWidth = 0;
        QPoint savedPlace;
        {
            Application application(services());
            startAndWait(application);
            // The what-is-new help page opens on this first start, and the matching setting is
            // recorded.
            QCOMPARE(help.shown, QList<int>{HelpService::whatIsNew});
            QVERIFY(application.settings().read(Setting::ShowNew690));
            QCOMPARE(
                application.aliases().ExpandAlias(QStringLiteral("/Go")), (QStringList{"first", "second"}));
            QCOMPARE(application.icons().files().size(), 2);
            QVERIFY(application.icons().files().first().endsWith(QLatin1String("Icons/a.ico")));
            QVERIFY(QDir(home + QStringLiteral("Upload")).exists());
            // At start both status panels are empty.
            QCOMPARE(application.window().linePanel(), QString());
            QCOMPARE(application.window().statusPanel(), QString());
            // The window is moved so its saved place differs from the default, which makes the
            // later compare meaningful.
            application.window().move(40, 50);
            savedWidth = application.window().normalGeometry().width();
            savedPlace = application.window().normalGeometry().topLeft();
            QVERIFY(application.window().close());
            QVERIFY(prompt.texts().isEmpty());
        }
        const QStringList expected{QStringLiteral("Current Dir=") + home, QStringLiteral("Loading Icons"),
            QStringLiteral("Entering TermFont"),
            QStringLiteral("Setting sound dir to: ") + home + QStringLiteral("sounds/"),
            QStringLiteral("Terminal settings loaded"), QStringLiteral("Entering startup code"),
            QStringLiteral("CloseQuery"), QStringLiteral("Closing application"),
            QStringLiteral("Closing Form"), QStringLiteral("Form Closed")};
        QStringList seen = logMessages();
        // Lines not in the expected list are removed, so other log output is allowed. The expected
        // lines must still appear once each and in this order.
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                       [&expected](const QString &line) { return !expected.contains(line); }),
            seen.end());
        QCOMPARE(seen, expected);

        help.shown.clear();
        Application again(services());
        // The width saved at exit is already in settings before the second start begins.
        QCOMPARE(again.settings().read(Setting::MainformW), savedWidth);
        startAndWait(again);
        // On the second start no help page opens.
        QVERIFY(help.shown.isEmpty());
        // The place is kept; the size follows the terminal's grid.
        QCOMPARE(again.window().normalGeometry().topLeft(), savedPlace);
        again.window().close();
    }

    // Icon files that cannot be read are logged and reported once; the
    // others are loaded and start-up goes on.
    void brokenIcon()
    {
        QDir().mkpath(home + QStringLiteral("Icons"));
        writeFile(home + QStringLiteral("Icons/bad.ico"), "not an icon");
        writeFile(home + QStringLiteral("Icons/notes.png"), "a text file\n");
        writeFile(home + QStringLiteral("Icons/drawn.svg"),
            "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'><circle cx='16' cy='16' "
            "r='9'/></svg>");
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        QVERIFY(icon.save(home + QStringLiteral("Icons/good.png")));
        Application application(services());
        startAndWait(application);
        // Two files fail to load, yet the user sees only one message.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Error loading icons")});
        // The SVG and the PNG load. Listing drawn.svg before good.png follows name order.
        QCOMPARE(application.icons().count(), 2);
        QCOMPARE(application.icons().fileName(0), QStringLiteral("drawn.svg"));
        QVERIFY(logText().contains(
            QLatin1String("Error loading icons: ") + home + QLatin1String("Icons/bad.ico")));
        QVERIFY(logText().contains(
            QLatin1String("Error loading icons: ") + home + QLatin1String("Icons/notes.png")));
        // Start-up went on past the icon errors.
        QVERIFY(logText().contains(QLatin1String("Entering startup code")));
        application.window().close();
    }

    // The first start seeds the icon folder with the shipped icons; an icon
    // the user deleted does not come back at the next start.
    void shippedIcons()
    {
        const QString folder = home + QStringLiteral("Icons/");
        int shipped = 0;
        // Seeding fills the icon folder before the first start. Seeding again later must not
        // restore the icon that was deleted.
        QVERIFY(FirstStart::seed(home).errors.isEmpty());
        {
            Application application(services());
            startAndWait(application);
            shipped = application.icons().count();
            QVERIFY(shipped >= 8);
            QVERIFY(prompt.texts().isEmpty());
            QCOMPARE(application.iconPicker().windowTitle(), QStringLiteral("Session Icons"));
            QVERIFY(QFile::remove(folder + application.icons().fileName(0)));
            application.window().close();
        }
        QVERIFY(FirstStart::seed(home).errors.isEmpty());
        Application again(services());
        startAndWait(again);
        // The second start finds one icon fewer than were shipped.
        QCOMPARE(again.icons().count(), shipped - 1);
        again.window().close();
    }

    // With application logging off no log file is made, even at start.
    void applicationLogOff()
    {
        {
            Application application(services());
            application.settings().write(Setting::AppLog, false);
        }
        Application application(services());
        startAndWait(application);
        application.window().close();
        // The log file is checked after closing, so it was not created at start-up or at exit.
        QVERIFY(!QFile::exists(home + QStringLiteral("tarnexlog.txt")));
    }

    // Setup > Admin Password sets the lock machine-wide; the next start
    // reads it back.
    void adminPasswordFromMenu()
    {
        {
            ScriptedAdminDialogs dialogs;
            // The scripted answers are the current password (empty), the new password and its
            // confirmation.
            dialogs.presses = {{QString(), QStringLiteral("s3cret"), QStringLiteral("s3cret")}};
            Services given = services();
            given.adminDialogs = &dialogs;
            Application application(given);
            startAndWait(application);
            QVERIFY(!application.adminLock().isLocked());
            application.window().actions().window.adminPassword->trigger();
            QVERIFY(application.adminLock().isLocked());
            application.window().close();
        }
        ScriptedAdminDialogs dialogs;
        // On the second start the stored password is typed once, and AdminCheck passes after a
        // single request.
        dialogs.typed = {QStringLiteral("s3cret")};
        Services given = services();
        given.adminDialogs = &dialogs;
        Application again(given);
        startAndWait(again);
        QVERIFY(again.adminLock().isLocked());
        QVERIFY(again.adminLock().AdminCheck());
        QCOMPARE(dialogs.accessAsked, 1);
        again.window().close();
    }
};

QTEST_MAIN(WindowLifecycleTest)
#include "window_lifecycle.moc"
