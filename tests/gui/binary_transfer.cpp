/*
 * Checks the binary transfer progress window on its own and the Transfer menu's pure binary send
 * and receive in a window connected through OnlineWindow. The send test caps the far end's read
 * buffer so a 4 MiB file cannot finish, keeping the send in progress until Cancel; the receive
 * test writes bytes from the far end and waits for the capture file to reach their size.
 * progressWindow finds the window the send command opens, which the test never creates itself.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/RecordingPrompt.h"
#include "support/OnlineWindow.h"
#include "support/TestFiles.h"
#include "transfer/ui/TFiTrans.h"

namespace {

TFiTrans *progressWindow()
{
    // Returns the first visible top-level TFiTrans, or null once the send's window has gone.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TFiTrans *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// The binary send's progress window, and both binary commands from the
// Transfer menu of a window online on a pseudo-terminal.
class BinaryTransferTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void progressWindowShowsItsPanels()
    {
        TFiTrans window;
        window.showCentred();
        QCOMPARE(window.windowTitle(), QStringLiteral("FileTransfer"));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Staying on top with no close button leaves Cancel as the only way to close the window
        // from its frame.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QStringList captions;
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            // Only labels with a buddy are counted, so the comparison covers the six captions.
            if (label->buddy())
                captions << label->text();
        }
        captions.sort();
        QCOMPARE(captions, QStringList({"Bytes left", "CPS", "File", "Size", "Status", "Transferred"}));
        window.showFile(QStringLiteral("data.bin"), 5000);
        // The numbers agree with the file shown: 4096 sent plus 904 left make the 5000-byte size.
        window.showProgress(4096, 904, 82);
        QCOMPARE(window.panelText("File"), QStringLiteral("data.bin"));
        QCOMPARE(window.panelText("Size"), QStringLiteral("5000"));
        QCOMPARE(window.panelText("Transferred"), QStringLiteral("4096"));
        QCOMPARE(window.panelText("Bytes left"), QStringLiteral("904"));
        QCOMPARE(window.percent(), 82);
        QSignalSpy cancelled(&window, &TFiTrans::cancelClicked);
        auto *cancel = window.findChild<QPushButton *>();
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancelled.size(), 1);
    }

    // A peer that stops reading holds the send part way; Cancel ends it and
    // the window goes. The upload folder follows the file picked.
    void sendFromMenuAndCancel()
    {
        RecordingPrompt prompt;
        OnlineWindow online(prompt);
        QVERIFY(online.start());
        Application &app = online.application();
        // A 1024-byte read buffer on the far end against 4 MiB of data holds the send part way.
        online.far().setReadBufferSize(1024);
        // The fixed seed 11 gives the same bytes on every run.
        const QByteArray data = TestFiles::randomBytes(4 * 1024 * 1024, 11);
        const QString path = TestFiles::writeIn(dir.path(), QStringLiteral("big.bin"), data);
        // The queued answer picks this file in the open dialog the send command shows.
        prompt.answerFiles({path});
        app.window().actions().transfers.sendPureBinary->trigger();
        QVERIFY(app.binarySend().isSending());
        TFiTrans *window = progressWindow();
        QVERIFY(window);
        QCOMPARE(window->panelText("File"), QStringLiteral("big.bin"));
        QCOMPARE(window->panelText("Size"), QString::number(data.size()));
        QTRY_VERIFY(!window->panelText("Transferred").isEmpty());
        // After waiting 300 ms the send must still be running, which shows the peer is holding it
        // back rather than it having finished quickly.
        QTest::qWait(300);
        QVERIFY(app.binarySend().isSending());
        QVERIFY(app.window().windowTitle().endsWith(QStringLiteral("% complete")));
        QCOMPARE(app.directories().upload, dir.path() + QLatin1Char('/'));
        QTest::mouseClick(window->findChild<QPushButton *>(), Qt::LeftButton);
        // Both the send and the window end after the click is handled, so each is waited for in
        // turn.
        QTRY_VERIFY(!app.binarySend().isSending());
        QTRY_VERIFY(progressWindow() == nullptr);
    }

    // The check item turns receive mode on with a file named in the save
    // dialog (".bin" added when no extension is given) and off again.
    void receiveFromMenu()
    {
        RecordingPrompt prompt;
        OnlineWindow online(prompt);
        QVERIFY(online.start());
        QAction *item = online.window().actions().transfers.receivePureBinary;
        // The name has no extension, so the receive writes to "capture.bin".
        prompt.answerFiles({dir.filePath(QStringLiteral("capture"))});
        item->trigger();
        QVERIFY(item->isChecked());
        const QByteArray data = TestFiles::everyByteValue(8);
        online.far().write(data);
        const QString path = dir.filePath(QStringLiteral("capture.bin"));
        // Up to 20 s is allowed for the bytes to arrive and be written.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), data.size(), 20000);
        item->trigger();
        QVERIFY(!item->isChecked());
        // The content is compared after receive mode is switched off.
        QCOMPARE(TestFiles::read(path), data);
        // A cancelled dialog leaves the item off.
        item->trigger();
        QVERIFY(!item->isChecked());
    }
};

QTEST_MAIN(BinaryTransferTest)
#include "binary_transfer.moc"
