/*
 * Drives three line-device windows with Qt Test against a modem on a pseudo-terminal, whose far
 * end answers AT commands from a script. The dial-progress test runs a Dialer that hears BUSY,
 * waits on its retryCountdown signal, checks the window's labels and then cancels. The
 * call-progress test selects a device named in a temporary LineDevices.ini and dials through
 * TapiLine. The dialog test edits one section of such a file and compares the exact bytes written.
 * Labels, fields and buttons are found by object name, so every name used here must match a child
 * of the window.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "comms/line/Comport.h"
#include "comms/modem/Dialer.h"
#include "comms/modem/Modem.h"
#include "comms/telephony/TapiLine.h"
#include "comms/ui/CallProgressWindow.h"
#include "comms/ui/DialProgressWindow.h"
#include "comms/ui/LineDeviceDialog.h"
#include "support/AtResponder.h"
#include "support/ChainSpy.h"
#include "support/LinePeers.h"
#include "support/LineReader.h"
#include "support/TestFiles.h"

namespace {

// Looks the label up by object name. A missing label yields text such as "<no status>" instead of
// a null dereference, so a renamed child shows up as a readable comparison failure.
QString labelText(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// With TARNEX_SHOT_DIR set, keeps a picture of the window for people to look at.
void keepShot(QWidget &window, const QString &name)
{
    // An unset or empty variable skips the grab, so ordinary runs write no picture files.
    const QString dir = qEnvironmentVariable("TARNEX_SHOT_DIR");
    if (!dir.isEmpty())
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Returns an empty array when the file cannot be opened, so a comparison against the expected
// contents fails instead of aborting the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A modem on a pseudo-terminal with a scripted far end.
struct PtyModem {
    PtyPair pty;
    Comport port;
    // Declared after port because it takes the Comport by reference; member order decides
    // construction order, so port must be built first.
    LineReader reader{port};
    Modem modem{port};
    // Scripted far end; each test registers the replies it should send for a command with on().
    AtResponder far;
    bool start(bool open)
    {
        // Fails if either end of the pair cannot be set up. The far end is attached before the
        // port is pointed at the near path.
        if (!pty.start() || !far.open(pty.far()))
            return false;
        port.setDevicePath(pty.near());
        // callProgressShowsTheCall passes false and starts with the port closed;
        // dialProgressFollowsRedial opens it here first.
        if (open)
            port.open();
        // Enabling the modem is the last step, and its result becomes the result of start.
        return modem.setEnabled(true);
    }
};

} // namespace

class LineDeviceWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The window follows a redial after BUSY and hides when the run ends.
    void dialProgressFollowsRedial()
    {
        PtyModem line;
        QVERIFY(line.start(true));
        // The far end answers the dial command with BUSY, which the test expects to start the
        // retry countdown.
        line.far.on("ATDT", {"\r\nBUSY\r\n", ""});
        Dialer dialer(line.modem);
        dialer.setNumber(QStringLiteral("555-0134"));
        dialer.setMaxTries(5);
        dialer.setRetrySeconds(3);
        DialProgressWindow window;
        window.attach(&dialer);
        QVERIFY(!window.isVisible());
        // Created before run() so that no countdown emission is missed.
        QSignalSpy countdown(&dialer, &Dialer::retryCountdown);
        dialer.run();
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Dial Progress"));
        QCOMPARE(labelText(window, "number"), QStringLiteral("555-0134"));
        // Blocks until the first countdown tick, which comes after BUSY has been seen.
        QVERIFY(countdown.wait(5000));
        QCOMPARE(labelText(window, "status"), QStringLiteral("BUSY"));
        QCOMPARE(labelText(window, "countdown"), QStringLiteral("in 3 seconds"));
        keepShot(window, QStringLiteral("dial-progress"));
        // The second attempt follows the 3-second retry delay, so the poll allows 6 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(labelText(window, "attempt"), QStringLiteral("2 of 5"), 6000);

        QSignalSpy finished(&dialer, &Dialer::finished);
        // Cancel mid-run must end the run at once, with exactly one finished(false) emission, and
        // hide the window.
        window.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!window.isVisible());
    }

    // Hidden until the device dials; Cancel ends the call through the line device.
    void callProgressShowsTheCall()
    {
        PtyModem line;
        QVERIFY(line.start(false));
        QTemporaryDir home;
        // The section name is the device name passed to selectDevice, and its Port key points at
        // the pty's near end.
        TestFiles::write(home.filePath(QStringLiteral("LineDevices.ini")),
            "[USB modem]\nPort=" + line.pty.near().toUtf8() + "\n");
        // The dial command gets only an empty reply, so no result arrives while the window is
        // inspected.
        line.far.on("ATDT", {""});
        TapiLine tapi(line.port, line.modem, home.path());
        tapi.setMaxAttempts(3);
        QVERIFY(tapi.selectDevice(QStringLiteral("USB modem")));
        CallProgressWindow window;
        window.attach(&tapi);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Call Progress"));
        tapi.dial(QStringLiteral("555-0199"));
        QVERIFY(window.isVisible());
        QCOMPARE(labelText(window, "device"), QStringLiteral("USB modem"));
        QCOMPARE(labelText(window, "number"), QStringLiteral("555-0199"));
        QCOMPARE(labelText(window, "attempt"), QStringLiteral("1 of 3"));
        QCOMPARE(labelText(window, "state"), QStringLiteral("Dialing 555-0199"));
        keepShot(window, QStringLiteral("call-progress"));

        // Both spies are attached before the click so that the cancel and port-closed events are
        // counted.
        ChainSpy<> cancelled(tapi.events().cancelled);
        ChainSpy<> closed(tapi.events().portClosed);
        window.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QCOMPARE(cancelled.size(), 1);
        // Cancellation is expected at once, but the port may close later. The check therefore
        // accepts an emission already seen or waits up to 3 seconds for one.
        QVERIFY(closed.size() == 1 || closed.wait(3000));
        QVERIFY(!window.isVisible());
        QVERIFY(!line.port.isOpen());
    }

    // The dialog edits the device's own keys and keeps everything else in the file.
    void dialogEditsItsEntry()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("LineDevices.ini"));
        TestFiles::write(
            path, "[Desk modem]\nPort=/dev/ttyS0\nSpeaker=1\nInit=ATZ^M\nBaud=9600\n[Other]\nPort=3\n");
        // The device is asked for as "desk modem" while the file says "Desk modem". The name field
        // must show the file's spelling, so lookup ignores case.
        LineDeviceDialog dialog(home.path(), QStringLiteral("desk modem"));
        auto *init = dialog.findChild<QLineEdit *>(QStringLiteral("init"));
        auto *port = dialog.findChild<QComboBox *>(QStringLiteral("port"));
        auto *baud = dialog.findChild<QComboBox *>(QStringLiteral("baud"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("Desk modem"));
        QCOMPARE(port->currentText(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(init->text(), QStringLiteral("ATZ^M"));
        QCOMPARE(baud->currentText(), QStringLiteral("9600"));
        keepShot(dialog, QStringLiteral("line-device"));

        init->setText(QStringLiteral("AT&F^M"));
        baud->setCurrentText(QStringLiteral("115200"));
        QVERIFY(dialog.save());
        // Only Init and Baud change. Speaker, the key order and the [Other] section must come back
        // byte for byte.
        QCOMPARE(readAll(path),
            "[Desk modem]\nPort=/dev/ttyS0\nSpeaker=1\nInit=AT&F^M\nBaud=115200\n[Other]\nPort=3\n");

        // Without a port nothing is written and the dialog says why.
        port->setEditText(QString());
        // An empty port makes save() return false, show a non-empty error and leave the previous
        // port in the file.
        QVERIFY(!dialog.save());
        QVERIFY(!labelText(dialog, "error").isEmpty());
        QVERIFY(readAll(path).contains("Port=/dev/ttyS0"));
    }
};

QTEST_MAIN(LineDeviceWindowsTest)
#include "line_device_windows.moc"
