/*
 * Tests TapiLine driving a Comport and a Modem through a line device described in a temporary
 * LineDevices.ini. An AtResponder on the far end of a pseudo-terminal answers the AT commands.
 * DeviceLine's start writes the ini, scripts the ATZ reply, then builds TapiLine and selects the
 * device. Each test scripts further replies, attaches ChainSpy objects to the line's events and
 * dials or answers. It then checks which events fired, the commands the far end received, the
 * port's state and the log.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "comms/line/Comport.h"
#include "comms/modem/Modem.h"
#include "comms/telephony/TapiLine.h"
#include "support/AtResponder.h"
#include "support/ChainSpy.h"
#include "support/LinePeers.h"
#include "support/LineReader.h"
#include "support/TestFiles.h"

#include <memory>

namespace {

// A line device "Desk modem" on a pseudo-terminal with a scripted modem on
// its far end; the port starts closed, as the program leaves it.
struct DeviceLine {
    // TapiLine reads its device list from this directory.
    QTemporaryDir home;
    PtyPair pty;
    Comport port;
    // reader and modem are declared after port because each is built with it, and members are
    // initialised in declaration order.
    LineReader reader{port};
    Modem modem{port};
    // This is a pointer because TapiLine may only be built once the ini file exists.
    std::unique_ptr<TapiLine> line;
    AtResponder far;
    // Collects every logMessage text; tests inspect the last one.
    QStringList log;

    bool start(const QByteArray &extraSections = {})
    {
        // The far end opens the pty's far path; start fails if either step fails.
        if (!pty.start() || !far.open(pty.far()))
            return false;
        // ^M stands for a carriage return, so the far end records the init string as the command
        // "ATZ".
        TestFiles::write(home.filePath(QStringLiteral("LineDevices.ini")),
            "[Desk modem]\nPort=" + pty.near().toUtf8() + "\nInit=ATZ^M\n" + extraSections);
        // Without an OK to ATZ, initialisation would not finish.
        far.on("ATZ", {"\r\nOK\r\n"});
        modem.setGuardTime(200);
        line = std::make_unique<TapiLine>(port, modem, home.path());
        QObject::connect(line.get(), &TapiLine::logMessage, [this](const QString &text) { log << text; });
        // The section is named "Desk modem", so this shows that selecting a device ignores case.
        return line->selectDevice(QStringLiteral("desk MODEM"));
    }
};

} // namespace

class LineDevicePtyTest : public QObject {
    Q_OBJECT
private slots:
    // Open, init, dial, connect; the far end's NO CARRIER closes the port.
    void dialConnectsAndFarHangupCloses()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.far.on("ATDT", {"\r\nCONNECT 33600/V34\r\n"});
        ChainSpy<> opened(line.line->events().portOpened);
        ChainSpy<> connected(line.line->events().connected);
        ChainSpy<> closed(line.line->events().portClosed);
        ChainSpy<> failed(line.line->events().failed);
        line.line->dial(QStringLiteral("5551234"));
        // portOpened fires inside dial() itself, which is why it is counted without a wait.
        QCOMPARE(opened.size(), 1);
        // The port uses the Port path from the ini, which is the pty's near end.
        QCOMPARE(line.port.devicePath(), line.pty.near());
        QVERIFY(connected.wait(5000));
        // Init sends ATZ; the dial then sends ATDT followed by the number.
        QCOMPARE(line.far.commands, (QList<QByteArray>{"ATZ", "ATDT5551234"}));
        QVERIFY(line.port.isOpen());

        // The text before NO CARRIER still reaches the reader; NO CARRIER ends the call.
        line.far.send("welcome\r\n\r\nNO CARRIER\r\n");
        QVERIFY(closed.wait(5000));
        QVERIFY(!line.port.isOpen());
        // A hang-up by the far end is reported as portClosed only.
        QCOMPARE(failed.size(), 0);
        QVERIFY(line.reader.got.contains("welcome"));
    }

    // The modem going away mid-call closes the port as a hang-up does.
    void deviceGoneEndsTheCall()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.far.on("ATDT", {"\r\nCONNECT 9600\r\n"});
        ChainSpy<> connected(line.line->events().connected);
        ChainSpy<> closed(line.line->events().portClosed);
        line.line->dial(QStringLiteral("5551234"));
        QVERIFY(connected.wait(5000));
        // Stopping the pty removes the device from under the open port.
        line.pty.stop();
        QVERIFY(closed.wait(5000));
        // Exactly one close is reported for the lost device.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!line.port.isOpen());
        QVERIFY(!line.modem.isEnabled());
        QVERIFY(line.log.last().contains(QStringLiteral("went away")));
    }

    // A dial that fails every attempt closes the port and reports failed, not portClosed.
    void failedDialClosesPort()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.far.on("ATDT", {"\r\nBUSY\r\n"});
        // With two attempts and no wait between them, the far end sees ATDT twice after one ATZ.
        line.line->setMaxAttempts(2);
        line.line->setRetryWait(0);
        ChainSpy<> failed(line.line->events().failed);
        ChainSpy<> closed(line.line->events().portClosed);
        line.line->dial(QStringLiteral("5551234"));
        QVERIFY(failed.wait(5000));
        // The port may close after failed has been reported, so this check is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!line.port.isOpen(), 2000);
        QCOMPARE(line.far.commands, (QList<QByteArray>{"ATZ", "ATDT5551234", "ATDT5551234"}));
        QCOMPARE(closed.size(), 0);
    }

    // Cancel from the window while dialling: the cancel string goes out, then the port closes.
    void cancelFromStatusDuringDial()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.modem.commands().dialCancel = QStringLiteral("ATH^M");
        // An empty reply leaves the dial pending, so the cancel arrives while dialling is still in
        // progress.
        line.far.on("ATDT", {""});
        ChainSpy<> closed(line.line->events().portClosed);
        ChainSpy<> cancelled(line.line->events().cancelled);
        ChainSpy<> failed(line.line->events().failed);
        line.line->dial(QStringLiteral("5551234"));
        // Two commands, ATZ and ATDT, mean the dial has actually gone out.
        QTRY_COMPARE_WITH_TIMEOUT(line.far.commands.size(), 2, 5000);
        line.line->cancelFromStatus();
        QCOMPARE(cancelled.size(), 1);
        // The close may already have happened inside cancelFromStatus, or it may come later.
        QVERIFY(closed.size() == 1 || closed.wait(3000));
        QVERIFY(!line.port.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(line.far.commands.last(), QByteArray("ATH"), 3000);
        QCOMPARE(failed.size(), 0);
    }

    // While the device has the port the modem's call events are its own: a
    // window handler sees none of them, only the device's; a handler at an
    // earlier stage sees the device's events first and may consume them.
    // The command results still reach everyone, and the claim ends with the call.
    void deviceClaimsTheModemCallEvents()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.far.on("ATA", {"\r\nCONNECT 9600\r\n"});
        QStringList window;
        // seen(name) builds a handler that records name and returns false, so it never stops the
        // chain.
        const auto seen = [&window](const QString &name) {
            return [&window, name](auto...) {
                window << name;
                return false;
            };
        };
        ModemEvents &modem = line.modem.events();
        // The registrations are kept until the test ends.
        std::vector<HandlerRegistration> handlers;
        handlers.push_back(modem.connected.attach(HandlerStage::Window, seen(QStringLiteral("connected"))));
        handlers.push_back(modem.answered.attach(HandlerStage::Window, seen(QStringLiteral("answered"))));
        handlers.push_back(modem.lineSpeed.attach(HandlerStage::Window, seen(QStringLiteral("speed"))));
        handlers.push_back(modem.carrierLost.attach(HandlerStage::Window, seen(QStringLiteral("carrier"))));
        handlers.push_back(
            modem.commandProcessed.attach(HandlerStage::Window, seen(QStringLiteral("command"))));
        handlers.push_back(
            line.line->events().connected.attach(HandlerStage::Window, seen(QStringLiteral("device"))));
        QStringList script;
        // This Script-stage handler returns true, and the window's "device" handler never runs.
        handlers.push_back(line.line->events().connected.attach(HandlerStage::Script, [&script] {
            script << QStringLiteral("device");
            return true;
        }));
        ChainSpy<> connected(line.line->events().connected);
        ChainSpy<> closed(line.line->events().portClosed);

        line.line->autoAnswer();
        // Only the result of the init command reaches the window handlers.
        QTRY_COMPARE_WITH_TIMEOUT(window, QStringList{QStringLiteral("command")}, 5000);
        // While the device holds the port, attaching at the Claim stage is refused.
        QVERIFY(!modem.answered.attach(HandlerStage::Claim, [] { return true; }));
        line.far.send("\r\nRING\r\n");
        line.far.send("\r\nRING\r\n");
        QVERIFY(connected.wait(5000));
        QCOMPARE(script, QStringList{QStringLiteral("device")});
        line.far.send("\r\nNO CARRIER\r\n");
        QVERIFY(closed.wait(5000));
        QCOMPARE(window, QStringList{QStringLiteral("command")});
        // Once the call has ended, the same attach succeeds.
        QVERIFY(modem.answered.attach(HandlerStage::Claim, [] { return true; }));
    }

    // Auto answer: open, init, two RINGs, answer, connected; cancelCall hangs up and closes.
    void autoAnswerThenHangup()
    {
        DeviceLine line;
        QVERIFY(line.start());
        line.far.on("ATA", {"\r\nCONNECT 9600\r\n"});
        // cancelCall uses these two replies.
        line.far.on("+++", {"\r\nOK\r\n"});
        line.far.on("ATH0", {"\r\nOK\r\n"});
        ChainSpy<> connected(line.line->events().connected);
        ChainSpy<> closed(line.line->events().portClosed);
        line.line->autoAnswer();
        QTRY_COMPARE_WITH_TIMEOUT(line.far.commands.size(), 1, 5000);
        // The rings are sent only after init has been seen and a short pause has passed.
        QTest::qWait(100);
        line.far.send("\r\nRING\r\n");
        line.far.send("\r\nRING\r\n");
        QVERIFY(connected.wait(5000));
        QCOMPARE(line.far.commands, (QList<QByteArray>{"ATZ", "ATA"}));
        line.line->cancelCall();
        QVERIFY(closed.wait(5000));
        // cancelCall sends +++ and then ATH0 before closing the port.
        QCOMPARE(line.far.commands, (QList<QByteArray>{"ATZ", "ATA", "+++", "ATH0"}));
        QVERIFY(!line.port.isOpen());
    }

    // Devices that cannot be used: not listed, not selectable, and a dial says why.
    void unusableDevices()
    {
        DeviceLine line;
        QTemporaryDir scratch;
        const QString notSerial = TestFiles::writeIn(scratch.path(), QStringLiteral("plain"), "x");
        QVERIFY(line.start(
            "[Unplugged]\nPort=/dev/ttyACM31-not-here\n[Plain file]\nPort=" + notSerial.toUtf8() + "\n"));
        // Unplugged is left out because its path is missing. Plain file is listed even though it
        // is not a serial device.
        QCOMPARE(line.line->devices(), (QStringList{"Desk modem", "Plain file"}));
        QVERIFY(line.log.join(u'\n').contains(QStringLiteral("/dev/ttyACM31-not-here does not exist")));
        QVERIFY(!line.line->selectDevice(QStringLiteral("Unplugged")));

        ChainSpy<> failed(line.line->events().failed);
        ChainSpy<> opened(line.line->events().portOpened);
        QVERIFY(line.line->selectDevice(QStringLiteral("Plain file")));
        line.line->dial(QStringLiteral("5551234"));
        // The open fails inside dial(), so failed is counted at once and portOpened never fires.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(opened.size(), 0);
        QVERIFY2(line.log.last().contains(QStringLiteral("cannot open")), qPrintable(line.log.last()));
        QVERIFY(!line.port.isOpen());

        // An empty name is accepted and clears the selection; the next dial fails with the message
        // checked below.
        QVERIFY(line.line->selectDevice(QString()));
        line.line->dial(QStringLiteral("5551234"));
        QCOMPARE(failed.size(), 2);
        QCOMPARE(line.log.last(), QStringLiteral("No line device selected"));
    }
};

QTEST_GUILESS_MAIN(LineDevicePtyTest)
#include "line_device_pty.moc"
