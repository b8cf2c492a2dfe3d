/*
 * Tests the transfer status window both fed directly with TransferStatus values and attached to a
 * ProtocolEngine sending over a LinkPair. SendingWindow holds the file, pair, engine and window in
 * one object, so the engine exists before the window attaches and is destroyed after it. Live
 * tests start a transmit, poll the window's labels and progress bar with QTRY, and wait for the
 * engine's finish event through a ChainSpy. The brief-form test writes the checkbox state to a
 * SettingsStore and reads it back in a new window.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "comms/transfer/ProtocolEngine.h"
#include "comms/ui/ProtocolStatusWindow.h"
#include "support/ChainSpy.h"
#include "support/LinkPair.h"
#include "support/TestFiles.h"

namespace {

QString labelText(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    // A missing label yields "<no name>" rather than a null dereference, so a renamed label fails
    // the comparison with a readable message.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// A window on an engine that sends one file over a LinkPair whose far side
// never answers.
struct SendingWindow {
    SendingWindow(ProtocolType type, const QByteArray &data)
    {
        path = dir.filePath(QStringLiteral("out.txt"));
        TestFiles::write(path, data);
        engine.setProtocolType(type);
        // Only side a is used; nothing reads or answers on side b.
        engine.setLink(&pair.a);
        engine.setFileName(path);
        window.attach(&engine);
        window.show();
    }
    // Members are destroyed in reverse order, so window goes before the engine it is attached to.
    QTemporaryDir dir;
    QString path;
    LinkPair pair;
    ProtocolEngine engine;
    ProtocolStatusWindow window;
};

} // namespace

class ProtocolStatusTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheFigures()
    {
        ProtocolStatusWindow window;
        TransferStatus status;
        status.sending = true;
        status.fileName = QStringLiteral("big.bin");
        status.fileSize = 1000000;
        status.bytesDone = 250000;
        status.bytesPerSecond = 10000;
        status.errorCount = 2;
        status.lastError = QStringLiteral("Bad CRC");
        window.showStatus(status);
        QCOMPARE(labelText(window, "fileName"), QStringLiteral("big.bin"));
        QCOMPARE(labelText(window, "fileSize"), QLocale().toString(1000000));
        QCOMPARE(labelText(window, "bytesDone"), QLocale().toString(250000));
        QCOMPARE(labelText(window, "rate"), QLocale().toString(10000));
        // 750000 bytes left at 10000 per second is 75 seconds, shown as 1:15.
        QCOMPARE(labelText(window, "timeLeft"), QStringLiteral("1:15"));
        QCOMPARE(labelText(window, "errors"), QStringLiteral("2 (Bad CRC)"));
        // 250000 of 1000000 is a quarter of the file, which the bar shows as 250.
        QCOMPARE(window.findChild<QProgressBar *>()->value(), 250);

        // A name too long for the field is shortened in the middle, in full as a tip.
        status.fileName = QString(300, QLatin1Char('n')) + QStringLiteral(".tail");
        window.showStatus(status);
        auto *name = window.findChild<QLabel *>(QStringLiteral("fileName"));
        QVERIFY(name->text().size() < 300);
        QVERIFY(name->text().endsWith(QStringLiteral(".tail")));
        QCOMPARE(name->toolTip(), status.fileName);
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("text");
        // 100000000 / 9000 = 11111 seconds, that is 3 hours, 5 minutes and 11 seconds.
        QTest::newRow("hours") << qint64(100000000) << qint64(0) << qint64(9000) << QStringLiteral("3:05:11");
        QTest::newRow("done") << qint64(10) << qint64(10) << qint64(5) << QStringLiteral("0:00");
        // A negative size is treated as unknown and gives dashes rather than a time.
        QTest::newRow("size unknown") << qint64(-1) << qint64(10) << qint64(5) << QStringLiteral("--:--");
        // With a zero rate no division is done; dashes are shown instead.
        QTest::newRow("no rate yet") << qint64(100) << qint64(0) << qint64(0) << QStringLiteral("--:--");
    }
    void timeLeft()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, done);
        QFETCH(qint64, rate);
        QFETCH(QString, text);
        TransferStatus status;
        status.fileSize = size;
        status.bytesDone = done;
        status.bytesPerSecond = rate;
        QCOMPARE(ProtocolStatusWindow::timeLeftText(status), text);
    }

    // A paced ASCII send shows its progress as it goes.
    void followsARunningTransfer()
    {
        SendingWindow s(ProtocolType::Ascii, QByteArray(400, 'x'));
        // 400 bytes paced at 5 ms each take about two seconds, long enough to see the bar part
        // way.
        s.engine.options().asciiCharDelayMs = 5;
        s.engine.options().statusIntervalTicks = 1;
        ProtocolEngine &engine = s.engine;
        ProtocolStatusWindow &window = s.window;
        QVERIFY(engine.startTransmit());
        auto *progress = window.findChild<QProgressBar *>();
        // Polls until the bar is strictly between empty and full, that is mid-transfer.
        QTRY_VERIFY(progress->value() > 0 && progress->value() < progress->maximum());
        QCOMPARE(labelText(window, "fileName"), QStringLiteral("out.txt"));
        QCOMPARE(labelText(window, "fileSize"), QStringLiteral("400"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ascii upload"));
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("cancel"))->isEnabled());
        ChainSpy<int> finished(engine.events().finish);
        // Up to 30 seconds for the finish event; the labels are read only after it.
        QVERIFY(finished.wait(30000));
        QCOMPARE(labelText(window, "bytesDone"), QStringLiteral("400"));
        QCOMPARE(progress->value(), progress->maximum());
        QCOMPARE(labelText(window, "result"), transferResultText(TransferResult::Success));
        // Once finished, cancel is disabled.
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("cancel"))->isEnabled());
    }

    // The figures move between the engine's status events, which here come
    // only at the start and the end.
    void followsTheEngineBetweenStatusEvents()
    {
        SendingWindow s(ProtocolType::Ascii, QByteArray(400, 'x'));
        s.engine.options().asciiCharDelayMs = 5;
        s.engine.options().statusIntervalTicks = 10000;
        QVERIFY(s.engine.startTransmit());
        auto *progress = s.window.findChild<QProgressBar *>();
        // Past half way yet not done, although no status event comes between start and end.
        QTRY_VERIFY(progress->value() > progress->maximum() / 2 && progress->value() < progress->maximum());
    }

    void briefFormIsToggledAndStored()
    {
        TLog log(QDir::temp().filePath(QStringLiteral("Log.txt")));
        RecordingPrompt prompt;
        SettingsStore store(SettingsFolders::fromEnvironment(), log,
            [&prompt](const QString &text) { prompt.warning(text); });
        ProtocolStatusWindow window;
        window.loadBrief(store);
        QVERIFY(!window.isBrief());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *errors = window.findChild<QLabel *>(QStringLiteral("errors"));
        auto *fileName = window.findChild<QLabel *>(QStringLiteral("fileName"));
        QVERIFY(errors->isVisible());
        // The full form's height, kept to show the brief form is smaller.
        const int fullHeight = window.height();

        QSignalSpy changed(&window, &ProtocolStatusWindow::briefChanged);
        // click() toggles the box and must emit briefChanged exactly once.
        window.findChild<QCheckBox *>(QStringLiteral("brief"))->click();
        QCOMPARE(changed.size(), 1);
        QVERIFY(window.isBrief());
        QVERIFY(!errors->isVisible());
        QVERIFY(fileName->isVisible());
        QVERIFY(window.findChild<QProgressBar *>()->isVisible());
        // QTRY because the window shrinks only after the layout settles.
        QTRY_VERIFY(window.height() < fullHeight);

        window.saveBrief(store);
        ProtocolStatusWindow next;
        // A new window reading the same store starts brief, with its box checked.
        next.loadBrief(store);
        QVERIFY(next.isBrief());
        QVERIFY(next.findChild<QCheckBox *>(QStringLiteral("brief"))->isChecked());
    }

    // Cancel while the sender waits for a receiver that never answers.
    void cancelButtonCancelsTheTransfer()
    {
        // The far side never answers, so the send stays in progress until cancelled.
        SendingWindow s(ProtocolType::Xmodem1K, QByteArray(5000, 'y'));
        ProtocolEngine &engine = s.engine;
        ProtocolStatusWindow &window = s.window;
        ChainSpy<int> finished(engine.events().finish);
        QVERIFY(engine.startTransmit());
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("cancel"));
        // The cancel button is enabled only once the window sees the transfer running.
        QTRY_VERIFY(cancel->isEnabled());
        QVERIFY(engine.inProgress());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        // finish carries the TransferResult as its first argument.
        QCOMPARE(finished.first().first().toInt(), int(TransferResult::CancelledLocally));
        QCOMPARE(labelText(window, "result"), transferResultText(TransferResult::CancelledLocally));
    }
};

QTEST_MAIN(ProtocolStatusTest)
#include "protocol_status.moc"
