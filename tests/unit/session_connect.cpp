/*
 * Drives connection handling through SessionRig, which gathers the phonebook, port, view, prompt,
 * settings, quick-connect dialog script and name look-up around one connect object. Each test sets
 * up a far end, which is a local QTcpServer, a pseudo-terminal pair or nothing. It then calls a
 * connect entry point such as dialEntries, DoDialer, DirectBtnClick or Hangup1Click. Finally it
 * checks what the session made visible: notices, caption, panels, prompt texts, log lines and
 * stored settings. Socket and serial results finish asynchronously, so they are waited for with
 * QTRY and a 20-second limit.
 */
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "comms/line/ComportLink.h"
#include "support/LinePeers.h"
#include "support/LineReader.h"
#include "support/SessionRig.h"

#include "base/settings/SettingsTable.h"

// Connections made without a modem: TCP entries, the dial queue's phonebook
// checks, hang-up, quick connect and the telnet firewall.
class SessionConnectTest : public QObject {
    Q_OBJECT

    static void addTcpEntry(SessionRig &rig, const QString &name, quint16 port)
    {
        // Builds an entry aimed at the local server's port, with Contype "1", the value these
        // tests use for a TCP connection.
        PhonebookEntry entry = PhonebookEntry::newEntry();
        entry.set(PhoneField::Name, name);
        entry.set(PhoneField::Contype, QStringLiteral("1"));
        entry.set(PhoneField::Phone, QStringLiteral("555-0100"));
        entry.set(PhoneField::Wip, QStringLiteral("127.0.0.1"));
        entry.set(PhoneField::WPort, QString::number(port));
        rig.phonebook.add(entry);
    }

private slots:
    // A TCP entry connects as a client even when it has a phone number; an
    // FTP entry starts nothing; a name missing from the phonebook is said.
    void entriesFromThePhonebook()
    {
        // Listening on LocalHost without a port picks a free one, which serverPort() reads back
        // for the entry.
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        SessionRig rig;
        addTcpEntry(rig, QStringLiteral("Board"), host.serverPort());
        // This entry gets only a name and an FTP host, with no TCP address or port.
        PhonebookEntry ftp = PhonebookEntry::newEntry();
        ftp.set(PhoneField::Name, QStringLiteral("Files"));
        ftp.set(PhoneField::fHost, QStringLiteral("ftp.example"));
        rig.phonebook.add(ftp);

        rig.connect.dialEntries({QStringLiteral("Files")});
        QVERIFY(!rig.port.isOpen());
        QVERIFY(rig.view.notices.isEmpty());
        QVERIFY(!rig.state.dialQueue().active);

        // A name missing from the phonebook gives an error prompt rather than a notice in the
        // view.
        rig.connect.dialEntries({QStringLiteral("Gone")});
        QCOMPARE(rig.prompt.texts(), QStringList{QStringLiteral("Error. Session not found: Gone")});

        rig.connect.dialEntries({QStringLiteral("Board")});
        // The connection kind is set at once, while the socket connect and the caption change
        // happen later, hence the QTRY waits.
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::TcpClient);
        QTRY_VERIFY_WITH_TIMEOUT(host.hasPendingConnections(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.caption, QStringLiteral("Tarnex 7.0  Board"), 20000);

        // Dialling while online only re-reads the entry and warns.
        rig.prompt.clear();
        // Both calls happen while online, and together they give exactly one warning; the open
        // port shows that the line was not dropped.
        rig.connect.dialEntries({QStringLiteral("Files")});
        rig.connect.dialEntries({QStringLiteral("Board")});
        QCOMPARE(rig.prompt.texts(),
            QStringList{QStringLiteral(
                "You must terminate your current connect before changing the comport settings")});
        QVERIFY(rig.port.isOpen());
    }

    // Hang-up while offline only logs; online it closes and says so.
    void hangup()
    {
        SessionRig rig;
        // A fresh rig is offline, so the call must announce nothing in the view and only log.
        rig.connect.Hangup1Click();
        QVERIFY(rig.view.notices.isEmpty());
        QVERIFY(rig.view.caption.isEmpty());
        QVERIFY(rig.logText().contains(QLatin1String("Hanging up")));
    }

    // The far end leaving while a transfer runs cancels the transfer first.
    void disconnectDuringTransfer()
    {
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        SessionRig rig;
        // The transfer engine gets a ComportLink over the rig's port, so the Zmodem receive runs
        // on the same line that the far end will close.
        ComportLink link(&rig.port);
        rig.engine.setLink(&link);
        rig.engine.setDestinationDirectory(rig.dir.path());
        rig.engine.setProtocolType(ProtocolType::Zmodem);
        // Makes a TCP entry for the local server current, so that DoDialer dials it.
        rig.useEntry(QStringLiteral("Bbs"), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("127.0.0.1"), QString::number(host.serverPort()));
        rig.connect.DoDialer();
        QTRY_VERIFY_WITH_TIMEOUT(host.hasPendingConnections(), 20000);
        QTcpSocket *far = host.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(rig.view.notices.contains(QStringLiteral("Connected!")), 20000);
        // A receive is started before the far end leaves, so that there is a transfer in progress
        // to cancel.
        QVERIFY(rig.engine.startReceive());
        // Closing the accepted socket is what the session sees as the far end leaving.
        far->close();
        QTRY_VERIFY_WITH_TIMEOUT(rig.view.notices.contains(QStringLiteral("\r\nDisconnected")), 20000);
        // The cancel notice must come before the Disconnected notice, which fixes the order in
        // which the session reports them.
        const qsizetype cancelled
            = rig.view.notices.indexOf(QStringLiteral("File transfer canceled due to lost connection."));
        QVERIFY(cancelled >= 0);
        QVERIFY(cancelled < rig.view.notices.indexOf(QStringLiteral("\r\nDisconnected")));
        // The engine leaves its in-progress state only after the cancel, so this is waited for as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.engine.inProgress(), 20000);
    }

    // Quick connect to a TCP host: the kind follows the radio buttons even
    // when cancelled, the typed host and port are kept for next time, and
    // the look-up goes into the history.
    void quickConnectTcp()
    {
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        SessionRig rig;
        // The quick dialog is scripted by queued callbacks that edit the shown choice and return
        // whether it was accepted; returning false here is the cancel.
        rig.quick.choices.push_back([](ComportChoice &choice) {
            choice.kind = 2;
            return false;
        });
        rig.connect.DirectBtnClick();
        // Even though the dialog was cancelled, the chosen kind is saved as DefaultQType.
        QCOMPARE(rig.settings.read(Setting::DefaultQType), 2);
        // The dialog was pre-filled with the loopback address and a 96-entry port list, and no
        // parameters dialog followed the cancel.
        QCOMPARE(rig.quick.shownChoices.first().address, QStringLiteral("127.0.0.1"));
        QCOMPARE(rig.quick.shownPorts.first().size(), 96);
        QVERIFY(rig.quick.shownParameters.isEmpty());

        const QString service = QString::number(host.serverPort());
        // Captures the server port as text so that the callback can type it into the dialog.
        rig.quick.choices.push_back([service](ComportChoice &choice) {
            choice.kind = 3;
            choice.address = QStringLiteral("localhost");
            choice.port = service;
            return true;
        });
        // This scripted answer resolves "localhost", and the pair is then expected in the look-up
        // history.
        rig.lookup.answers = {QStringLiteral("127.0.0.1")};
        rig.connect.DirectBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(host.hasPendingConnections(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.view.linePanel, QStringLiteral("Winsock"), 20000);
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::Direct);
        QVERIFY(rig.state.online());
        // The typed host and port, not the resolved address, are stored as the defaults for next
        // time.
        QCOMPARE(rig.settings.read(Setting::DefIP), QStringLiteral("localhost"));
        QCOMPARE(rig.settings.read(Setting::DefPort), service);
        QCOMPARE(rig.connect.lookupHistory().hosts, QStringList{QStringLiteral("localhost")});
        QCOMPARE(rig.connect.lookupHistory().addresses, QStringList{QStringLiteral("127.0.0.1")});
        const QString log = rig.logText();
        QVERIFY(log.contains(QLatin1String("IP=127.0.0.1")));
        QVERIFY(log.contains(QLatin1String("DeviceLayer=3")));

        // Online on a socket: quick connect asks before it drops the line.
        rig.connect.DirectBtnClick();
        // The answer comes from an empty RecordingPrompt script, so it falls back to cancelling
        // and the line stays open.
        QCOMPARE(rig.prompt.texts().last(), QStringLiteral("You are online. Disconnect?"));
        QVERIFY(rig.port.isOpen());
    }

    // Quick connect to a serial port: the parameters go to the line, the
    // init string is sent a second later, and a cleared init field is kept
    // as cleared.
    void quickConnectSerial()
    {
        // PtyPair gives two joined pseudo-terminal ends: the session opens the near one and the
        // test reads the far one through QSerialPort.
        PtyPair pty;
        QVERIFY(pty.start());
        QSerialPort far;
        far.setPortName(pty.far());
        QVERIFY(far.open(QIODevice::ReadWrite));
        SessionRig rig;
        const QString near = pty.near();
        // The override maps COM number 7 to the near pty path, and any other number to an empty
        // name.
        rig.port.setDeviceOverride([near](int number) { return number == 7 ? near : QString(); });
        rig.settings.write(Setting::DefaultQType, 2);
        rig.quick.choices.push_back([](ComportChoice &choice) {
            choice.comNumber = 7;
            return true;
        });
        rig.quick.parameters.push_back([](ComportParameters &line) {
            // The checks below expect baud index 9 to give 115200, and both software flow flags to
            // show in the log as SFC=BOTH.
            line.baudIndex = 9;
            line.swTransmit = true;
            line.swReceive = true;
            line.init = QStringLiteral("ATE1");
            return true;
        });
        rig.connect.DirectBtnClick();
        QVERIFY(rig.port.isOpen());
        QCOMPARE(rig.port.comNumber(), 7);
        QCOMPARE(rig.port.serialSettings().baud, 115200);
        QCOMPARE(rig.state.connectionKind(), ConnectionKind::Direct);
        QCOMPARE(rig.view.statusPanel, QStringLiteral("Direct connected to Com 7"));
        QCOMPARE(rig.view.caption, QStringLiteral("Direct to COM7"));
        QByteArray got;
        // Reads are accumulated because the init string and its CR can arrive split across several
        // reads.
        QTRY_VERIFY_WITH_TIMEOUT((got += far.readAll()).contains("ATE1\r"), 20000);
        // The dialog showed ATZ as the init string, and the script replaced it with ATE1.
        QCOMPARE(rig.quick.shownParameters.first().init, QStringLiteral("ATZ"));
        const QString log = rig.logText();
        for (const char *line : {"Baud=115200", "SFC=BOTH", "Init=ATE1", "RTS/CTS", "Xon=17"})
            QVERIFY2(log.contains(QLatin1String(line)), line);

        rig.connect.Hangup1Click();
        QVERIFY(!rig.port.isOpen());
        // In the second round the shown choice is accepted as it is and the init field is cleared.
        rig.quick.choices.push_back([](ComportChoice &) { return true; });
        rig.quick.parameters.push_back([](ComportParameters &line) {
            line.init.clear();
            return true;
        });
        rig.connect.DirectBtnClick();
        // A cleared init is stored as the empty-modem-command marker, the same value
        // valuesRoundTrip reads back for DInit.
        QCOMPARE(rig.settings.read(Setting::DInit), QStringLiteral("`"));
        rig.connect.Hangup1Click();
        rig.quick.choices.push_back([](ComportChoice &) { return true; });
        rig.connect.DirectBtnClick();
        // The next dialog shows an empty init, so the stored marker is turned back into a cleared
        // field rather than a default, while the dial command keeps ATDT.
        QCOMPARE(rig.quick.shownParameters.last().init, QString());
        QCOMPARE(rig.quick.shownParameters.last().dialCommand, QStringLiteral("ATDT"));
    }

    // Through the telnet firewall: the connection goes to the firewall,
    // which is told the wanted host and port when it prompts.
    void firewallLogin()
    {
        QTcpServer firewall;
        QVERIFY(firewall.listen(QHostAddress::LocalHost));
        SessionRig rig;
        // The firewall settings point at the local server, so the session connects there instead
        // of to the entry's host.
        rig.firewall.use = true;
        rig.firewall.host = QStringLiteral("127.0.0.1");
        rig.firewall.port = QString::number(firewall.serverPort());
        LineReader seen(rig.port);
        rig.useEntry(QStringLiteral("Inside"), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("bbs.inside"), QStringLiteral("2300"));
        rig.connect.DoDialer();
        // No name look-up happens, because the wanted host is passed on to the firewall by name.
        QVERIFY(rig.lookup.asked.isEmpty());
        QCOMPARE(rig.view.notices.first(), QStringLiteral("Attempting connect to bbs.inside"));
        QTRY_VERIFY_WITH_TIMEOUT(firewall.hasPendingConnections(), 20000);
        QTcpSocket *client = firewall.nextPendingConnection();
        QByteArray request;
        // A greeting that ends in the firewall's prompt, which the session must answer with
        // host:port.
        client->write("WinGate Engine\r\nWingate>");
        QTRY_VERIFY_WITH_TIMEOUT((request += client->readAll()).contains('\r'), 20000);
        // Telnet sends CR as CR NUL.
        QVERIFY2(request.contains("bbs.inside:2300\r"), request.constData());
        client->write("Connected to bbs.inside\r\n");
        // Text that arrives after the log-in must reach the line through the port, where
        // LineReader collects it.
        QTRY_VERIFY_WITH_TIMEOUT(seen.got.contains("Connected to bbs.inside"), 20000);
        // Only one log-in per connection.
        client->write("Wingate>");
        // A fixed wait, because the check is that nothing further is sent.
        QTest::qWait(200);
        QVERIFY(!client->readAll().contains("bbs.inside"));
    }
};

QTEST_GUILESS_MAIN(SessionConnectTest)
#include "session_connect.moc"
