/*
 * Runs file transfers in the real window over a telnet session to a small board under inetutils
 * telnetd, covering Zmodem autostart downloads, dropped files sent to rz, Send from the menu, a
 * Kermit download that launches the received file, an Esc cancel, and a line dropped in the middle
 * of a download. init builds a fresh Board and Application for every test and waits for the first
 * "Board>" prompt; cleanup tears them down in that order and removes the downloads, the log and
 * the phonebook. Tests type board commands straight into the port and check the results through
 * the log file, the files on disk, the recorded sounds and launches, and verifyFinished's checks
 * of window state.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "base/settings/SettingsTable.h"
#include "comms/ui/Terminal.h"
#include "extras/EventSounds.h"
#include "extras/ShippedSounds.h"
#include "support/LinePeers.h"
#include "support/PageText.h"
#include "support/RecordingHelp.h"
#include "support/RecordingLauncher.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedTransferDialogs.h"
#include "support/TelnetEntry.h"
#include "support/TestFiles.h"

// Transfers in the real window over telnet to inetutils telnetd, which runs
// a small board: "get <file>" runs sz, "put" runs rz in the board's upload
// folder, "kget <file>" runs G-Kermit's sender.
namespace {

// Deterministic filler: each byte is the top 8 bits of a linear congruential step, so a given seed
// always yields the same data; seed 1 gives state 1015568748, whose top byte is 60.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

QString home()
{
    return qEnvironmentVariable("TARNEX_HOME");
}

QString downloadDir()
{
    // home() is joined without a separator, so TARNEX_HOME must end with one.
    return home() + QStringLiteral("Download/");
}

// A missing or unreadable log yields an empty list, so logged() then reports false.
QStringList logLines()
{
    QFile file(home() + QStringLiteral("tarnexlog.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
}

bool logged(const QString &text)
{
    for (const QString &line : logLines())
        if (line.contains(text))
            return true;
    return false;
}

// Owns the board's temporary dir and its telnetd; the shell records its PID in board.pid so hangUp
// can kill it later.
class Board {
public:
    bool start()
    {
        if (!QDir().mkpath(uploads()))
            return false;
        // The loop reads a command and one argument per line; unknown commands such as "RZ" or an
        // empty line only print the prompt again.
        const QByteArray body = "#!/bin/sh\n"
                                "echo $$ > '"
            + dir.filePath(QStringLiteral("board.pid")).toLocal8Bit()
            + "'\n"
              "printf 'Board> '\n"
              "while read -r cmd arg; do\n"
              "  case \"$cmd\" in\n"
              "    get) sz -q \"$arg\" ;;\n"
              "    put) (cd '"
            + uploads().toLocal8Bit()
            + "' && rz -q) ;;\n"
              "    kget) gkermit -q -s \"$arg\" ;;\n"
              "  esac\n"
              "  printf 'Board> '\n"
              "done\n";
        const QString script = TestFiles::writeScript(dir.path(), QStringLiteral("board.sh"), body);
        // False if the upload folder, the script or telnetd could not be set up.
        return !script.isEmpty() && telnetd.start(QStringLiteral("/usr/sbin/telnetd -h -E ") + script);
    }
    // Writes content into the board's dir and returns its path, or an empty string if the write
    // failed or came up short.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return {};
        return path;
    }
    QString uploads() const { return dir.filePath(QStringLiteral("up")); }
    quint16 port() const { return telnetd.port(); }
    // Ends the board's session, and with it telnetd's connection.
    void hangUp()
    {
        // The PID written by the board shell at start-up.
        const QByteArray pid = TestFiles::read(dir.filePath(QStringLiteral("board.pid"))).trimmed();
        const QString shell = QString::fromLatin1(pid);
        // Kills the shell's children, such as a running sz, then the shell itself, which ends
        // telnetd's connection.
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-9"), QStringLiteral("-P"), shell});
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), shell});
    }

    // Members are destroyed in reverse order, so telnetd goes before the directory holding its
    // script.
    QTemporaryDir dir;
    SocketExec telnetd;
};

} // namespace

class WindowTransfersTest : public QObject {
    Q_OBJECT

    RecordingPrompt prompt;
    RecordingHelp help;
    ScriptedTransferDialogs dialogs;
    RecordingSoundPlayer sounds;
    RecordingLauncher launcher;
    // Both are created in init and reset in cleanup, so each test gets a new board and
    // application.
    std::unique_ptr<Board> board;
    std::unique_ptr<Application> app;

    Terminal *terminal() { return app->window().terminal(); }
    // Writes the command plus a carriage return straight to the port, bypassing the terminal
    // widget.
    void command(const QByteArray &line) { app->port().putBlock(line + "\r"); }
    // Each prompt the board prints adds one "Board>", so the count tells how many commands have
    // completed.
    bool atPrompt(int count) { return pageText(terminal()).count(QStringLiteral("Board>")) >= count; }
    QString soundFile(EventSounds::Event event) { return app->sounds().sound(event).path; }

    // The whole end of a transfer, as the user sees it.
    void verifyFinished()
    {
        // Up to 60 s for the transfer to end; the checks after it need the window to be back in
        // terminal mode.
        QTRY_VERIFY_WITH_TIMEOUT(!app->transfers().isTransferring(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(app->window().statusPanel(), QStringLiteral("Protocol complete"), 5000);
        QCOMPARE(app->window().windowTitle(), QStringLiteral("Tarnex 7.0"));
        QVERIFY(app->terminalSession().isActive());
        QVERIFY(app->window().findChild<QToolButton *>(QStringLiteral("TransferBtn"))->isEnabled());
        // Autostart must be armed again after each transfer, which the second download in
        // automaticZmodemDownload relies on.
        QVERIFY(app->transfers().autoZmodemArmed());
    }

private slots:
    void init()
    {
        board = std::make_unique<Board>();
        QVERIFY(board->start());
        // Protocol "7" is the entry's protocol, which the menu send later logs as its upload type.
        addTelnetEntry(
            home(), QStringLiteral("Board"), board->port(), {{PhoneField::Protocol, QStringLiteral("7")}});
        QString error;
        QVERIFY2(ShippedSounds::install(home() + QStringLiteral("sounds"), &error), qPrintable(error));
        app = std::make_unique<Application>(Services{.prompt = &prompt,
            .help = &help,
            .transferDialogs = &dialogs,
            .launcher = &launcher,
            .soundPlayer = &sounds});
        app->start({QStringLiteral("-START"), QStringLiteral("Board")});
        QTRY_VERIFY_WITH_TIMEOUT(atPrompt(1), 30000);
        QVERIFY(app->transfers().autoZmodemArmed());
        // Sounds played during start-up are cleared, so tests compare only those from the
        // transfer.
        sounds.played.clear();
    }
    void cleanup()
    {
        // The application goes before the board, so its connection closes while telnetd is still
        // up.
        app.reset();
        board.reset();
        QDir(downloadDir()).removeRecursively();
        QFile::remove(home() + QStringLiteral("tarnexlog.txt"));
        QFile::remove(home() + QStringLiteral("Phone.Dat"));
    }

    // "sz" on the board starts the download by itself, twice: the trigger
    // is armed again after the first.
    void automaticZmodemDownload()
    {
        // 300000 bytes, large enough to take many blocks.
        const QByteArray first = randomBytes(300000, 1);
        // The board echoes "RZ" CR: case counts, nothing starts.
        command("RZ");
        // The second prompt shows the board has handled "RZ" and the autostart check below is not
        // early.
        QTRY_VERIFY_WITH_TIMEOUT(atPrompt(2), 10000);
        QVERIFY(!logged(QStringLiteral("Got Zmodem autostart")));
        // 0x18 is Zmodem's escape byte and 0xff is telnet's IAC, so runs of both test that each
        // layer escapes them.
        const QByteArray second = randomBytes(4096, 2) + QByteArray(512, '\x18') + QByteArray(512, '\xff');
        command("get " + board->file(QStringLiteral("first.bin"), first).toLocal8Bit());
        verifyFinished();
        QCOMPARE(TestFiles::read(downloadDir() + QStringLiteral("first.bin")), first);
        QVERIFY(logged(QStringLiteral("Got Zmodem autostart")));
        QVERIFY(logged(QStringLiteral("Start download")));
        QVERIFY(logged(
            QStringLiteral("Protocol accepting file: ") + downloadDir() + QStringLiteral("first.bin")));
        QVERIFY(logged(QStringLiteral("Protocol done. Error code=0")));
        // Exactly one FileComplete sound for the finished download.
        QCOMPARE(sounds.played, QStringList{soundFile(EventSounds::FileComplete)});

        QTRY_VERIFY_WITH_TIMEOUT(atPrompt(3), 10000);
        command("get " + board->file(QStringLiteral("second.bin"), second).toLocal8Bit());
        // The file contents are polled first, since the second transfer may still be running when
        // the call is made.
        QTRY_COMPARE_WITH_TIMEOUT(
            TestFiles::read(downloadDir() + QStringLiteral("second.bin")), second, 60000);
        verifyFinished();
        // The terminal has the line again.
        QTRY_VERIFY_WITH_TIMEOUT(atPrompt(4), 10000);
    }

    // Three files dropped on the window go to rz with the engine's protocol
    // (Zmodem before any other transfer).
    void dropThreeFilesIntoRz()
    {
        QTemporaryDir outgoing;
        // The empty middle file checks that a zero-length file is still created.
        const QList<QByteArray> contents{randomBytes(70000, 3), QByteArray(), randomBytes(1000, 4)};
        const QStringList files = TestFiles::writeBatch(outgoing.path(), QStringLiteral("drop"), contents);
        command("put");
        // Waits for rz's start-up header text on the page, so rz is listening before files are
        // sent.
        QTRY_VERIFY_WITH_TIMEOUT(pageText(terminal()).contains(QStringLiteral("B0100")), 10000);
        QStringList paths;
        for (const QString &name : files)
            paths << QDir(outgoing.path()).filePath(name);
        // Emitting the signal directly stands for dropping the files on the window.
        emit app->window().filesDropped(paths);
        QVERIFY(app->transfers().isTransferring());
        QVERIFY(!app->transfers().autoZmodemArmed());
        // Checked at once: a drop starts the transfer synchronously, disarms autostart and takes
        // the terminal out of use.
        QVERIFY(!app->terminalSession().isActive());
        verifyFinished();
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(TestFiles::read(QDir(board->uploads()).filePath(files[i])), contents[i]);
        // The log names each file as it is sent; the last path shows all three were reached.
        QVERIFY(logged(QStringLiteral("Next file=") + paths.last()));
        QCOMPARE(sounds.played, QStringList{soundFile(EventSounds::FileComplete)});
    }

    // "&Send" with the entry's protocol preselected and one file from the
    // batch dialog.
    void sendFromTheMenu()
    {
        QTemporaryDir outgoing;
        const QByteArray content = randomBytes(20000, 5);
        const QStringList files = TestFiles::writeBatch(outgoing.path(), QStringLiteral("menu"), {content});
        command("put");
        QTRY_VERIFY_WITH_TIMEOUT(pageText(terminal()).contains(QStringLiteral("B0100")), 10000);
        // Answers for the protocol and batch dialogs are queued before Send opens them.
        dialogs.answerProtocol(6);
        dialogs.answerBatch({true, {QDir(outgoing.path()).filePath(files.first())}, outgoing.path()});
        app->window().actions().transfers.send->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(app->transfers().isTransferring(), 5000);
        // The protocol dialog was opened once, with index 6 preselected.
        QCOMPARE(dialogs.preselections, QList<int>{6});
        QVERIFY(logged(QStringLiteral("Upload, type=7")));
        QVERIFY(logged(QStringLiteral("File count=1")));
        QVERIFY(logged(QStringLiteral("Removing Zmodem autostart")));
        verifyFinished();
        QCOMPARE(TestFiles::read(QDir(board->uploads()).filePath(files.first())), content);
        // The folder of the chosen file is remembered as the upload directory, with a trailing
        // slash.
        QCOMPARE(app->directories().upload, outgoing.path() + QLatin1Char('/'));
    }

    // Kermit carries names: "&Recieve" asks for none. With "LaunchApp" on
    // the received file is opened on the desktop.
    void kermitDownload()
    {
        app->settings().write(Setting::LaunchApp, true);
        // Reloading the protocol options makes the changed setting take effect for this transfer.
        app->protocolOptions().LoadProtocolOptions();
        // 29 bytes repeated 2000 times, 58000 bytes in all.
        const QByteArray content = QByteArray("A text file from the board.\r\n").repeated(2000);
        command("kget " + board->file(QStringLiteral("k.txt"), content).toLocal8Bit());
        dialogs.answerProtocol(7);
        app->transfers().Recieve1Click();
        // Kermit sends the file's name, so receiving asks the user nothing.
        QVERIFY(prompt.shown().isEmpty());
        verifyFinished();
        QCOMPARE(TestFiles::read(downloadDir() + QStringLiteral("k.txt")), content);
        // With LaunchApp on, the downloaded file is opened once, by its local URL.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(downloadDir() + QStringLiteral("k.txt"))});
    }

    // Esc mid-download: the other side is told, nothing that looks complete
    // is left, and the failed sound plays.
    void escapeCancelsDownload()
    {
        // 40 MiB keeps the download running long enough for Esc to arrive mid-transfer.
        const QByteArray big = randomBytes(40 * 1024 * 1024, 7);
        command("get " + board->file(QStringLiteral("big.bin"), big).toLocal8Bit());
        // bytesDone above zero shows data is flowing before Esc is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(app->engine().status().bytesDone > 0, 30000);
        // The status window leaves the focus where it was.
        QVERIFY(app->protocolStatus().isVisible());
        // Esc must reach the terminal, so the status window must not have taken the focus.
        QCOMPARE(QApplication::focusWidget(), terminal());
        QTest::keyClick(terminal(), Qt::Key_Escape);
        // The status text changes synchronously on Esc.
        QCOMPARE(app->window().statusPanel(), QStringLiteral("Upload Canceled"));
        QTRY_VERIFY_WITH_TIMEOUT(!app->transfers().isTransferring(), 30000);
        // The partial file is removed, not left under its final name.
        QVERIFY(!QFile::exists(downloadDir() + QStringLiteral("big.bin")));
        QVERIFY(logged(QStringLiteral("Protocol done. Error code=1")));
        QCOMPARE(sounds.played, QStringList{soundFile(EventSounds::FileFailed)});
        // sz gives up; once the line is quiet the terminal has it again.
        QTest::qWait(TransferController::discardQuietMs * 2);
        command("");
        QTRY_VERIFY_WITH_TIMEOUT(atPrompt(2), 30000);
    }

    // The connection drops mid-download.
    void lineDropsMidDownload()
    {
        const QByteArray big = randomBytes(40 * 1024 * 1024, 8);
        // The board hangs up as the file is opened here; sz is quicker than
        // any later moment a test could pick on this line.
        const HandlerRegistration hangUp
            = app->engine().events().accept.attach(HandlerStage::Watchers, [this](const QString &, bool &) {
                  board->hangUp();
                  return false;
              });
        command("get " + board->file(QStringLiteral("lost.bin"), big).toLocal8Bit());
        // The notice may wrap at the right margin.
        QTRY_VERIFY_WITH_TIMEOUT(
            pageText(terminal())
                .remove(QLatin1Char('\n'))
                .contains(QStringLiteral("File transfer canceled due to lost connection.")),
            30000);
        QTRY_VERIFY_WITH_TIMEOUT(!app->transfers().isTransferring(), 30000);
        QVERIFY(!QFile::exists(downloadDir() + QStringLiteral("lost.bin")));
        // The session is offline, yet the terminal is active again and autostart is left disarmed.
        QVERIFY(!app->state().online());
        QVERIFY(app->terminalSession().isActive());
        QVERIFY(!app->transfers().autoZmodemArmed());
    }
};

QTEST_MAIN(WindowTransfersTest)
#include "window_transfers.moc"
