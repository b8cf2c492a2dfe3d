/*
 * Drives the program's modem sessions end to end against a scripted Hayes modem fixture on a
 * pseudo-terminal, which turns dialled numbers into TCP connections to local hosts. Each test
 * starts the fixture with its options and a dial table, then builds a ModemRig on the fixture's
 * near device, adds phonebook entries and dials them. It then checks the view's panels and
 * notices, the session log, the modem's own command log and the bytes seen at either end. The
 * fixture is always started before the rig is built, because the rig takes the fixture's device
 * path. The helper dialled turns the modem log back into the ordered list of ATDT numbers.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "support/LinePeers.h"
#include "support/LineReader.h"
#include "support/ModemFixture.h"
#include "support/SessionRig.h"
#include "support/TestFiles.h"

namespace {

// A session rig whose COM5 is the fixture's modem, with short guard times.
struct ModemRig : SessionRig {
    // Takes the path of the fixture's near pty end and routes the rig's serial and line-device
    // layers to it.
    explicit ModemRig(const QString &modemPath)
    {
        // Only port number 5 resolves to the fixture; every other number yields an empty path, so
        // an entry on any other port finds no device.
        const auto comFive = [modemPath](int number) { return number == 5 ? modemPath : QString(); };
        port.setDeviceOverride(comFive);
        // The line-device layer gets the same mapping, so a line device declared with Port=5
        // reaches the same fixture as a direct COM5 entry.
        tapi.setDeviceOverride(comFive);
        // Set to the same 200 ms that the hang-up tests pass to the fixture as --guard-ms, so both
        // sides time the "+++" escape pauses alike.
        modem.setGuardTime(200);
        // The posted MsgDialNext of the window.
        QObject::connect(&connect, &ConnectController::dialNextRequested, &connect,
            &ConnectController::DialNext, Qt::QueuedConnection);
    }
    // Empty until record() is called, so tests read rig.reader only after calling record().
    std::optional<LineReader> reader;
    // Tests call this before dial, so got holds the line traffic from the modem's first replies
    // onward.
    void record() { reader.emplace(port); }
    void dial(const QString &name)
    {
        // DoDialer works on the current entry, so the named entry is read from the phonebook and
        // made current first; edits made through phonebook.update before this call are therefore
        // seen.
        state.setCurrentEntry(PhonebookEntry(phonebook.read(name)), name);
        connect.DoDialer();
    }
};

// The numbers the modem was asked to dial, in order.
QStringList dialled(ModemFixture &modem)
{
    // Collects numbers in log order, so repeated and retried dials appear once per ATDT.
    QStringList numbers;
    for (const QByteArray &line : modem.log().split('\n')) {
        // The number is the trimmed text after the four characters of "ATDT"; for example, a log
        // line "ATDT77" gives "77". Lines without the command, such as ATZ or ATH0, are skipped.
        const qsizetype at = line.indexOf("ATDT");
        if (at >= 0)
            numbers << QString::fromLatin1(line.mid(at + 4).trimmed());
    }
    return numbers;
}

} // namespace

// Modem entries dialled, answered and hung up against the Hayes modem fixture
// on a pseudo-terminal, which places its calls over TCP.
class ModemSessionsTest : public QObject {
    Q_OBJECT

private slots:
    // A dial that connects: the line speed, the caption, the Last stamp in
    // the phonebook and the called host's data; then a hang-up by "+++" and
    // ATH0 (a pty cannot drop DTR) that closes the port a second after the
    // modem's answer.
    void dialWorkAndHangUp()
    {
        // Plays the called party; host.peer is set once the fixture's outgoing connection arrives.
        CalledHost host;
        QVERIFY(host.listen());
        ModemFixture fixture;
        // The dial table routes 5551234 to the host. With --connect-suffix, the CONNECT line
        // carries extra text, and the speed of 33600 must still be read from it.
        QVERIFY(fixture.start({QStringLiteral("--guard-ms"), QStringLiteral("200"),
                                  QStringLiteral("--connect-suffix"), QStringLiteral("/ARQ")},
            "5551234 " + host.address() + '\n'));
        ModemRig rig(fixture.near());
        rig.record();
        // The entry's number carries a dash that the dial table lacks, and the call still reaches
        // the host.
        rig.addModemEntry(QStringLiteral("Board"), QStringLiteral("5"), QStringLiteral("555-1234"));
        rig.dial(QStringLiteral("Board"));
        // These checks run straight after DoDialer, before any carrier: the session is already a
        // modem dial, the panel shows the port and the toolbar is off.
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::ModemDial);
        QCOMPARE(rig.view.statusPanel, QStringLiteral("Direct connected to Com 5"));
        QVERIFY(!rig.view.toolBarEnabled);
        // The fixture's log is the failure text, so a stalled dial shows the whole modem
        // conversation.
        QTRY_VERIFY2_WITH_TIMEOUT(host.peer, fixture.log().constData(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.caption, QStringLiteral("Tarnex 7.0  Board"), 20000);
        QCOMPARE(rig.view.statusPanel, QStringLiteral("Connected at 33600 Bps"));
        QVERIFY(rig.view.toolBarEnabled);
        QVERIFY(rig.state.online());
        // A successful connect writes a Last stamp back to the stored entry, which is reread here
        // by name.
        QVERIFY(!PhonebookEntry(rig.phonebook.read(QStringLiteral("Board"))).get(PhoneField::Last).isEmpty());
        host.peer->write("Welcome to the board\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(rig.reader->got.contains("Welcome to the board"), 20000);
        rig.port.putString(QStringLiteral("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(host.got.contains("hello"), 20000);
        const QString log = rig.logText();
        // Only the presence of each line is checked, not the order.
        for (const char *line : {"Before SetComm", "Non TAPI connect. Port #5", "SetLine", "Init Cmd: ATZ",
                 "Modem connected", "Line speed=33600", "Modem is connected"})
            QVERIFY2(log.contains(QLatin1String(line)), line);

        // The hang-up is asynchronous: the call returns with hangupPending set and the port still
        // open, and the "Disconnected" notice is already shown.
        rig.connect.Hangup1Click();
        QVERIFY(rig.state.hangupPending());
        QVERIFY(rig.port.isOpen());
        QCOMPARE(rig.view.notices.last(), QStringLiteral("Disconnected"));
        // The pending flag clears first, while the port stays open; the port closes later from a
        // timer, which the log line "Close port timer fired" confirms.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state.hangupPending(), 20000);
        QVERIFY(rig.port.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.port.isOpen(), 20000);
        QVERIFY(rig.logText().contains(QLatin1String("Close port timer fired")));
        // With no DTR on a pty, the call ends only because ATH0 reached the fixture; the host's
        // socket then drops.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.log().contains("ATH0"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(host.peer->state() != QAbstractSocket::ConnectedState, 20000);
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::None);
    }

    // The call reaches inetutils telnetd; the user refuses its options (a
    // modem line carries no telnet) and works with the program it runs.
    void dialTelnetd()
    {
        QTemporaryDir dir;
        // The banner tells when the far program has been reached, and cat sends every later line
        // back.
        const QString program = TestFiles::writeScript(dir.path(), QStringLiteral("modem-board.sh"),
            "#!/bin/sh\necho 'Welcome to the modem board'\nexec cat\n");
        SocketExec telnetd;
        // SocketExec serves telnetd on a local TCP port, and -E makes it run the script in place
        // of a login.
        QVERIFY(telnetd.start(QStringLiteral("/usr/sbin/telnetd -h -E ") + program));
        ModemFixture fixture;
        // No fixture options are needed; the number is routed to telnetd's port.
        QVERIFY(fixture.start({}, "5550100 127.0.0.1:" + QByteArray::number(telnetd.port()) + '\n'));
        ModemRig rig(fixture.near());
        rig.record();
        rig.addModemEntry(QStringLiteral("Telnetd"), QStringLiteral("5"), QStringLiteral("5550100"));
        rig.dial(QStringLiteral("Telnetd"));
        // Telnet negotiation starts only after the modem reports the connection, so option
        // requests are not mixed with modem result codes.
        QTRY_VERIFY_WITH_TIMEOUT(rig.logText().contains(QLatin1String("Modem is connected")), 20000);
        // The first callback waits the given milliseconds and reports whether the banner has
        // arrived, the second gives the bytes read so far, and the third writes the refusals onto
        // the port.
        refuseTelnetUntilAnswered(
            [&](int ms) {
                QTest::qWait(ms);
                return rig.reader->got.contains("Welcome to the modem board");
            },
            [&] { return rig.reader->got; }, [&](const QByteArray &bytes) { rig.port.putBlock(bytes); });
        // On failure, every received byte is dumped in hex, so leftover negotiation bytes are
        // visible.
        QVERIFY2(
            rig.reader->got.contains("Welcome to the modem board"), rig.reader->got.toHex(' ').constData());
        rig.port.putString(QStringLiteral("ping through the modem\r"));
        // Nothing echoes on the modem line: what comes back is the far end's.
        QTRY_VERIFY_WITH_TIMEOUT(rig.reader->got.contains("ping through the modem"), 20000);
    }

    // BUSY on the first attempt, connected on the second after the wait.
    void busyThenConnect()
    {
        CalledHost host;
        QVERIFY(host.listen());
        ModemFixture fixture;
        // The table gives this number one outcome per attempt, separated by a comma: BUSY first,
        // then the host.
        QVERIFY(fixture.start({}, "77 BUSY," + host.address() + '\n'));
        ModemRig rig(fixture.near());
        // Three tries one second apart keep the second attempt well within the 30 s wait.
        rig.dialer.setMaxTries(3);
        rig.dialer.setRetrySeconds(1);
        QSignalSpy attempts(&rig.dialer, &Dialer::attemptStarted);
        rig.addModemEntry(QStringLiteral("Busy"), QStringLiteral("5"), QStringLiteral("77"));
        rig.dial(QStringLiteral("Busy"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.logText().contains(QLatin1String("Modem is connected")), 30000);
        // Exactly two attempts: the BUSY and the one that connected; a third never starts.
        QCOMPARE(attempts.size(), 2);
        QCOMPARE(dialled(fixture), (QStringList{QStringLiteral("77"), QStringLiteral("77")}));
    }

    // NO DIALTONE ends the dial at once; cancel ends it without counting as
    // a failure of the queue.
    void dialFailsOrIsCancelled()
    {
        ModemFixture fixture;
        // Number 1 answers NO DIALTONE, and number 2 never answers, so its dial stays in progress
        // until it is cancelled.
        QVERIFY(fixture.start({}, "1 NO DIALTONE\n2 SILENT\n"));
        ModemRig rig(fixture.near());
        // Three tries are allowed, yet the single ATDT below shows that NO DIALTONE is not
        // retried.
        rig.dialer.setMaxTries(3);
        rig.addModemEntry(QStringLiteral("Dead"), QStringLiteral("5"), QStringLiteral("1"));
        rig.addModemEntry(QStringLiteral("Quiet"), QStringLiteral("5"), QStringLiteral("2"));
        rig.dial(QStringLiteral("Dead"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.port.isOpen(), 20000);
        QCOMPARE(dialled(fixture), QStringList{QStringLiteral("1")});
        // The failure notice ends with a period, unlike the plain "Disconnected" of a user
        // hang-up.
        QCOMPARE(rig.view.notices.last(), QStringLiteral("Disconnected."));
        QCOMPARE(rig.view.linePanel, QStringLiteral("Offline"));
        QVERIFY(rig.logText().contains(QLatin1String("Modem Connect failed")));
        QVERIFY(rig.view.toolBarEnabled);

        rig.dial(QStringLiteral("Quiet"));
        // A second ATDT means the dial of Quiet is in progress when the cancel comes.
        QTRY_COMPARE_WITH_TIMEOUT(dialled(fixture).size(), 2, 20000);
        // The cancel closes the port before returning (no wait follows), and the failure count
        // stays at one.
        rig.dialer.cancel();
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.logText().count(QLatin1String("Modem Connect failed")), 1);
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::None);
    }

    // Three entries that all fail: each is tried once per pass, the queue
    // goes round again while passes are left, then stops and the redial
    // settings come back.
    void queueOfFailingEntries()
    {
        ModemFixture fixture;
        // Every number fails, so the queue can only end by running out.
        QVERIFY(fixture.start({}, "11 BUSY\n12 NO ANSWER\n13 BUSY\n"));
        ModemRig rig(fixture.near());
        rig.dialer.setMaxTries(4);
        // The line-device attempt count is set here only to show that the queue leaves it
        // untouched.
        rig.tapi.setMaxAttempts(1);
        for (const char *number : {"11", "12", "13"})
            rig.addModemEntry(
                QStringLiteral("E") + QLatin1String(number), QStringLiteral("5"), QLatin1String(number));
        // While the queue runs, the dialer's maxTries is held at 1, so each entry gets one dial
        // per pass; the value of 4 set above comes back once the queue ends.
        rig.connect.dialEntries({QStringLiteral("E11"), QStringLiteral("E12"), QStringLiteral("E13")});
        QVERIFY(rig.state.dialQueue().active);
        QCOMPARE(rig.dialer.maxTries(), 1);
        // Several busy and no-answer rounds need the long 60 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state.dialQueue().active, 60000);
        // Two full passes, in entry order.
        QCOMPARE(dialled(fixture),
            (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
        QCOMPARE(rig.dialer.maxTries(), 4);
        QCOMPARE(rig.tapi.maxAttempts(), 1);
        QVERIFY(!rig.port.isOpen());
    }

    // A modem entry without a number is a terminal session on the modem.
    void emptyPhone()
    {
        ModemFixture fixture;
        // With no dial table, any ATDT would go unrouted; none is expected.
        QVERIFY(fixture.start({}));
        ModemRig rig(fixture.near());
        rig.record();
        rig.addModemEntry(QStringLiteral("Line"), QStringLiteral("5"), QString());
        rig.dial(QStringLiteral("Line"));
        // Online at once, without waiting for any carrier.
        QVERIFY(rig.state.online());
        // The OK is the modem's reply to the init string, read from the port.
        QTRY_VERIFY_WITH_TIMEOUT(rig.reader->got.contains("OK"), 20000);
        QVERIFY(dialled(fixture).isEmpty());
        // Typed text goes straight to the modem, which logs the command.
        rig.port.putString(QStringLiteral("ATI\r"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.log().contains("ATI"), 20000);
    }

    // Answer mode: rings are counted and the second one answered; the far
    // end hanging up is a lost carrier and the modem waits for the next call.
    void answerAndLoseCarrier()
    {
        ModemFixture fixture;
        // With --listen 0, the system picks the fixture's listening port, which is read back with
        // listenPort(); rings come every 300 ms.
        QVERIFY(fixture.start({QStringLiteral("--listen"), QStringLiteral("0"), QStringLiteral("--ring-ms"),
            QStringLiteral("300")}));
        ModemRig rig(fixture.near());
        rig.record();
        PhonebookEntry entry = rig.addModemEntry(QStringLiteral("Host"), QStringLiteral("5"), QString());
        // AA set to "1" sends the dial down the answer path. The entry is written back with
        // update, because dial rereads it from the phonebook.
        entry.set(PhoneField::AA, QStringLiteral("1"));
        rig.phonebook.update(QStringLiteral("Host"), entry);
        rig.dial(QStringLiteral("Host"));
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::ModemAnswer);
        QCOMPARE(rig.view.statusPanel, QStringLiteral("Auto Answer mode"));
        QVERIFY(rig.view.notices.contains(QStringLiteral("Waiting for call\r\n")));
        QVERIFY(rig.state.online());
        // A call before the modem has taken its init string would be reset by it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.reader->got.contains("OK"), 20000);

        QTcpSocket caller;
        // A TCP connection to the fixture's listening port is an incoming call, which the fixture
        // rings.
        caller.connectToHost(QHostAddress::LocalHost, fixture.listenPort());
        QTRY_VERIFY_WITH_TIMEOUT(rig.logText().contains(QLatin1String("Modem is connected")), 20000);
        // Exactly two RINGs precede the connection, so the answer comes on the second ring.
        QCOMPARE(rig.reader->got.count("RING"), 2);
        caller.write("caller here\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(rig.reader->got.contains("caller here"), 20000);

        // Closing the caller's socket drops the carrier. The status returns to "Autoanswer Mode",
        // worded unlike the "Auto Answer mode" shown when answering began.
        caller.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.linePanel, QStringLiteral("Lost Carrier"), 20000);
        QCOMPARE(rig.view.statusPanel, QStringLiteral("Autoanswer Mode"));
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, fixture.listenPort());
        // A second "Modem is connected" shows the modem answered again after the loss without a
        // new dial.
        QTRY_COMPARE_WITH_TIMEOUT(rig.logText().count(QLatin1String("Modem is connected")), 2, 20000);
    }

    // Port "-1": the entry is dialled through the line device it names.
    void lineDeviceEntry()
    {
        CalledHost host;
        QVERIFY(host.listen());
        ModemFixture fixture;
        QVERIFY(fixture.start(
            {QStringLiteral("--guard-ms"), QStringLiteral("200")}, "600 " + host.address() + '\n'));
        ModemRig rig(fixture.near());
        // The ini file is written into the rig's directory before the dial, which looks up the
        // entry's Device there.
        QFile ini(rig.dir.filePath(QStringLiteral("LineDevices.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Desk modem]\nPort=5\nInit=ATZ^M\n");
        ini.close();
        PhonebookEntry entry
            = rig.addModemEntry(QStringLiteral("Via line"), QStringLiteral("-1"), QStringLiteral("600"));
        entry.set(PhoneField::Device, QStringLiteral("Desk modem"));
        rig.phonebook.update(QStringLiteral("Via line"), entry);
        rig.dial(QStringLiteral("Via line"));
        QVERIFY(rig.state.viaTapi());
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.statusPanel, QStringLiteral("Connected to Via line"), 20000);
        QCOMPARE(rig.view.linePanel, QStringLiteral("Desk modem"));
        QVERIFY(rig.state.online());
        QVERIFY(host.peer);
        const QString log = rig.logText();
        for (const char *line : {"TAPI Connect. Device=Desk modem", "TAPI Open", "Tapi Connect"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        // The direct modem connect line is absent, so the call went only through the line-device
        // path.
        QVERIFY(!log.contains(QLatin1String("Modem is connected")));

        rig.connect.Hangup1Click();
        // The hang-up notice names the line device rather than saying "Disconnected".
        QVERIFY(rig.view.notices.contains(QStringLiteral("Desk modem shut down\r\n")));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.port.isOpen(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(host.peer->state() != QAbstractSocket::ConnectedState, 20000);
        QVERIFY(!rig.state.online());
    }

    // Entries that cannot be dialled say why and leave the line alone.
    void entriesThatCannotBeDialled_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        // Port 97 maps to no device, because the rig maps only 5.
        QTest::newRow("COM above 96")
            << QStringLiteral("97") << QString() << QStringLiteral("1")
            << QStringLiteral("Error opening port\nNo serial device is set for this port");
        // Port "0" with a Device name that has no section in the ini file.
        QTest::newRow("line device missing")
            << QStringLiteral("0") << QStringLiteral("Gone") << QStringLiteral("1")
            << QStringLiteral("No line device named Gone in LineDevices.ini.");
        // The device exists, but the entry has no number.
        QTest::newRow("line device without number")
            << QStringLiteral("0") << QStringLiteral("Desk modem") << QString()
            << QStringLiteral("No number to dial. Aborting");
    }
    void entriesThatCannotBeDialled()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        ModemFixture fixture;
        QVERIFY(fixture.start({}));
        ModemRig rig(fixture.near());
        QFile ini(rig.dir.filePath(QStringLiteral("LineDevices.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Desk modem is declared so that only the missing number fails the third row.
        ini.write("[Desk modem]\nPort=5\n");
        ini.close();
        PhonebookEntry entry = rig.addModemEntry(QStringLiteral("Bad"), port, phone);
        entry.set(PhoneField::Device, device);
        rig.phonebook.update(QStringLiteral("Bad"), entry);
        rig.dial(QStringLiteral("Bad"));
        // Exactly one message is shown, and it is the one expected for the row.
        QCOMPARE(rig.prompt.texts(), QStringList{shown});
        // Each failure happens before anything is opened, so the port stays closed and the session
        // kind stays None.
        QVERIFY(!rig.port.isOpen());
        QVERIFY(!rig.state.online());
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::None);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ModemSessionsTest)
#include "modem_sessions.moc"
