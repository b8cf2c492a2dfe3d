#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "comms/terminal/TerminalSession.h"
#include "support/PtyLine.h"
#include "support/TestFiles.h"

// A terminal session on a port open on a pseudo-terminal, the far end played here.
class TerminalSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PtyLine> line;
    std::unique_ptr<TerminalSession> session;

    void farSends(const QByteArray &bytes)
    {
        line->far.write(bytes);
        QVERIFY(line->far.waitForBytesWritten(10000) || line->far.bytesToWrite() == 0);
    }
    QString topLine() const { return session->screen().lineText(session->screen().firstVisibleLine()); }

private slots:
    void init()
    {
        line = std::make_unique<PtyLine>();
        QVERIFY(line->start());
        session = std::make_unique<TerminalSession>(line->port);
        session->setActive(true);
    }
    void cleanup()
    {
        session.reset();
        line.reset();
    }

    // What the line delivers is captured exactly as it came, before the screen shows it.
    void receivedBytesAreCapturedThenShown()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.cap"));
        session->setCaptureFile(path);
        QVERIFY(session->setCapture(CaptureFile::Overwrite));
        QByteArray capturedWhenShown;
        connect(
            &session->termemu(), &Termemu::changed, this, [&] { capturedWhenShown = TestFiles::read(path); });

        const QByteArray stream("\x1b[1;31mhello\x1b[0m there");
        farSends(stream);
        QTRY_COMPARE_WITH_TIMEOUT(topLine(), QStringLiteral("hello there"), 10000);
        QCOMPARE(TestFiles::read(path), stream);
        QVERIFY(capturedWhenShown.endsWith("there"));
        QCOMPARE(line->port.charReady(), 0);
    }

    // Inactive, the input is still taken from the line but neither shown, captured nor answered;
    // a program notice is shown all the same.
    void inactiveDropsWhatArrives()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.cap"));
        session->setCaptureFile(path);
        QVERIFY(session->setCapture(CaptureFile::Overwrite));
        session->setActive(false);
        QSignalSpy sent(&line->port, &Comport::sent);

        farSends("hidden\x1b[c");
        QTRY_VERIFY_WITH_TIMEOUT(line->port.charReady() == 0 && line->far.bytesToWrite() == 0, 10000);
        QTest::qWait(200);
        session->send("typed");
        QCOMPARE(topLine(), QString());
        QCOMPARE(TestFiles::read(path), QByteArray());
        QCOMPARE(sent.count(), 0);

        session->writeText("notice");
        QCOMPARE(topLine(), QStringLiteral("notice"));
    }

    // The emulator's answers and typed bytes go to the line; with half duplex typed bytes are shown.
    void repliesAndEchoGoToTheLine()
    {
        farSends("\x1b[c");
        QTRY_VERIFY_WITH_TIMEOUT(line->atFar.startsWith("\x1b[?"), 10000);
        QCOMPARE(topLine(), QString());

        line->atFar.clear();
        session->send("ab");
        QTRY_COMPARE_WITH_TIMEOUT(line->atFar, QByteArray("ab"), 10000);
        QCOMPARE(topLine(), QString());

        session->setHalfDuplex(true);
        session->send("cd");
        QCOMPARE(topLine(), QStringLiteral("cd"));
        QTRY_COMPARE_WITH_TIMEOUT(line->atFar, QByteArray("abcd"), 10000);
    }

    // With detection on, a B+ start ends what is shown; the bytes after it are handed on unshown.
    void bPlusStartIsHandedOn()
    {
        QSignalSpy started(session.get(), &TerminalSession::bPlusStarted);
        farSends("plain\x05");
        QTRY_COMPARE_WITH_TIMEOUT(topLine(), QStringLiteral("plain"), 10000);
        QCOMPARE(started.count(), 0); // ENQ is the answerback query while detection is off

        session->setBPlusDetection(true);
        farSends("shown\x10"
                 "B0");
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QCOMPARE(started[0][0].value<char>(), '\x10');
        QCOMPARE(started[0][1].toByteArray(), QByteArray("B0"));
        QCOMPARE(topLine(), QStringLiteral("plainshown"));
    }
};

QTEST_MAIN(TerminalSessionTest)
#include "terminal_session.moc"
