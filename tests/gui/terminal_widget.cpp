/*
 * Drives the terminal widget through a live session on an open line and checks what a user sees
 * and what reaches the line. Each test builds its own Fixture, feeds bytes through the session's
 * receive as if from the host, then acts with simulated mouse and keys. Outgoing bytes are
 * gathered in the fixture's sent buffer and compared with exact byte strings. The tests cover
 * selection and copying, scroll-back, capture files, doorway keys, key modes set by the host, the
 * inactive state, cursor reports, the typed-character filter and palette painting.
 */
#include "comms/keyboard/DefaultKeyMap.h"
#include "comms/ui/Terminal.h"
#include "comms/ui/TerminalPalette.h"
#include "support/PtyLine.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A terminal in a window over a session on an open line, with what it sends collected.
struct Fixture {
    // Members are built in declaration order, so the line must come before the session that takes
    // its port, and the window before the terminal placed in it.
    PtyLine line;
    TerminalSession session{line.port};
    QMainWindow window;
    // Once set as the central widget, the terminal is owned by the window and deleted with it.
    // That happens before the session, which was declared earlier, is destroyed.
    Terminal *terminal = new Terminal(session);
    QByteArray sent;

    Fixture()
    {
        QVERIFY(line.start());
        window.setCentralWidget(terminal);
        // Every byte the port writes is appended here, so a test can compare the whole of what was
        // sent with one byte string.
        QObject::connect(&line.port, &Comport::sent, terminal, [this](const QByteArray &b) { sent += b; });
        session.setActive(true);
        window.show();
        window.activateWindow();
        // Focus must be on the terminal for QTest key clicks to reach its key handling.
        terminal->setFocus();
    }
    // Gives the middle pixel of a cell, used to read its painted colour. With cells 8 by 16
    // pixels, cell (5, 40) maps to (324, 88).
    QPoint cellCentre(int row, int column) const
    {
        return {column * terminal->charWidth() + terminal->charWidth() / 2,
            row * terminal->charHeight() + terminal->charHeight() / 2};
    }
    // Gives a point one pixel inside the left border of a cell, halfway down. Selection then
    // starts or ends exactly at that column rather than at a neighbour, whichever way the cell
    // boundary rounds.
    QPoint cellEdge(int row, int column) const
    {
        return {
            column * terminal->charWidth() + 1, row * terminal->charHeight() + terminal->charHeight() / 2};
    }
};

class TerminalWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void selectionStaysAndCopiesAsText()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The newlines fill the buffer, so later rows sit at the top of the screen once the cursor
        // is sent home.
        f.session.receive(QByteArray(600, '\n') + "\x1b[H"); // a full buffer, cursor home
        f.session.receive("hello world   \r\nsecond line\r\n");
        // These 80 x's fill the row, so "wrapped" continues on row 3 as a wrapped line.
        f.session.receive(QByteArray(80, 'x') + "wrapped");

        QTest::mousePress(f.terminal, Qt::LeftButton, {}, f.cellEdge(0, 6));
        QTest::mouseMove(f.terminal, f.cellEdge(1, 6));
        QTest::mouseRelease(f.terminal, Qt::LeftButton, {}, f.cellEdge(1, 6));
        // The end point is at column 6 of row 1, and only columns 0 to 5 ("second") are taken, so
        // the end column is left out. The trailing blanks of row 0 after "world" are dropped.
        QCOMPARE(f.terminal->selectedText(), QStringLiteral("world\nsecond"));
        f.terminal->copySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("world\nsecond"));

        // Trailing blanks go; a row that wrapped joins the next without a line end.
        QTest::mousePress(f.terminal, Qt::LeftButton, {}, f.cellEdge(0, 0));
        QTest::mouseRelease(f.terminal, Qt::LeftButton, {}, f.cellEdge(3, 3));
        QCOMPARE(f.terminal->selectedText(),
            QStringLiteral("hello world\nsecond line\n") + QString(80, u'x') + QStringLiteral("wra"));

        // The selection follows its text when the page scrolls.
        QTest::mousePress(f.terminal, Qt::LeftButton, {}, f.cellEdge(1, 0));
        QTest::mouseRelease(f.terminal, Qt::LeftButton, {}, f.cellEdge(1, 6));
        // Thirty new lines push the selected row upward, yet it still gives the same text.
        f.session.receive(QByteArray(30, '\n'));
        QCOMPARE(f.terminal->selectedText(), QStringLiteral("second"));
    }

    void scrollBackViewsTheBuffer()
    {
        Fixture f;
        for (int i = 0; i < 100; ++i)
            f.session.receive(QByteArray::number(i) + "\r\n");
        const int live = f.terminal->firstVisibleLine();
        QCOMPARE(f.terminal->lineText(live), QStringLiteral("77"));

        f.terminal->setScrollBack(true);
        QTest::keyClick(f.terminal, Qt::Key_PageUp);
        // PageUp moves one screen of 24 rows, so 77 becomes 53.
        QCOMPARE(f.terminal->firstVisibleLine(), live - 24);
        QCOMPARE(f.terminal->lineText(f.terminal->firstVisibleLine()), QStringLiteral("53"));
        QCOMPARE(f.sent, QByteArray()); // keys scroll, nothing is sent

        // New lines do not move what is being looked at.
        f.session.receive("more\r\nmore\r\n");
        QCOMPARE(f.terminal->lineText(f.terminal->firstVisibleLine()), QStringLiteral("53"));
        QTest::keyClick(f.terminal, Qt::Key_Home);
        QCOMPARE(f.terminal->firstVisibleLine(), 0);

        f.terminal->setScrollBack(false);
        // Leaving scroll-back returns the view to the live screen, and keys are sent again.
        QCOMPARE(f.terminal->firstVisibleLine(), f.terminal->screen().firstVisibleLine());
        QTest::keyClick(f.terminal, Qt::Key_A);
        QCOMPARE(f.sent, QByteArray("a"));
    }

    void captureOverwritesOrAppendsBytesAsReceived()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.cap"));
        QVERIFY(TestFiles::write(path, "old\n"));

        Fixture f;
        QSignalSpy errors(&f.session, &TerminalSession::captureError);
        // The escape sequences must reach the file byte for byte, not as interpreted text.
        const QByteArray stream("\x1b[1;31mred\x1b[0m\r\n\x00\xff", 15);
        f.session.setCaptureFile(path);
        QVERIFY(f.session.setCapture(CaptureFile::Append));
        f.session.receive(stream);
        f.session.writeText("local notice\r\n"); // not received: not captured
        // Append keeps the file's earlier "old" line. Text the session writes locally adds
        // nothing.
        QCOMPARE(TestFiles::read(path), QByteArray("old\n") + stream);

        QVERIFY(f.session.setCapture(CaptureFile::Overwrite));
        f.session.receive(stream);
        QCOMPARE(TestFiles::read(path), stream);
        QVERIFY(f.session.setCapture(CaptureFile::Off));
        f.session.receive("after");
        QCOMPARE(TestFiles::read(path), stream);

        f.session.setCaptureFile(dir.filePath(QStringLiteral("missing/x.cap")));
        // The folder does not exist, so opening fails. The mode stays Off and exactly one error
        // names the path.
        QVERIFY(!f.session.setCapture(CaptureFile::Overwrite));
        QCOMPARE(f.session.captureMode(), CaptureFile::Off);
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors[0][0].toString().contains(QStringLiteral("missing/x.cap")));
    }

    void doorwaySendsEveryKeyToTheLine()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto *menuAction = new QAction(&f.window);
        menuAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
        f.window.addAction(menuAction);
        QSignalSpy triggered(menuAction, &QAction::triggered);

        // Before doorway mode the window's Alt+X shortcut takes the key, and Alt+Q produces no
        // byte.
        QTest::keyClick(f.terminal, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(triggered.count(), 1); // not in doorway mode: the window's shortcut
        QTest::keyClick(f.terminal, Qt::Key_Q, Qt::AltModifier); // nor a character
        QCOMPARE(f.sent, QByteArray());

        f.terminal->setDoorway(true);
        QTest::keyClick(f.terminal, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(f.terminal, Qt::Key_F1);
        QTest::keyClick(f.terminal, Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyClick(f.terminal, Qt::Key_Up);
        QTest::keyClick(f.terminal, Qt::Key_Tab);
        QTest::keyClick(f.terminal, Qt::Key_Q);
        QCOMPARE(triggered.count(), 1);
        // In doorway mode Alt+X, F1, Shift+F10 and Up each go as two bytes starting with zero, and
        // Tab and q as one byte each. That makes ten in all, so the length is given because of the
        // embedded zeros. The shortcut does not fire again.
        QCOMPARE(f.sent, QByteArray("\0\x2d\0\x3b\0\x5d\0\x48\tq", 10));
    }

    void keyEmulatorFollowsTheHostsKeyModes()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(DefaultKeyMap::install(dir.path(), &error));
        Fixture f;
        KeyEmu &keys = f.session.keyEmu();
        // The key map comes from the temporary folder where DefaultKeyMap::install wrote it.
        keys.setMapFile(DefaultKeyMap::pathIn(dir.path()));
        keys.setEmulation(QStringLiteral("VT100N"));
        keys.setProcessExtended(true);
        keys.setEnabled(true);
        f.session.termemu().setEmulation(Termemu::Vt100);

        QTest::keyClick(f.terminal, Qt::Key_Up);
        f.session.receive("\x1b[?1h");
        QTest::keyClick(f.terminal, Qt::Key_Up);
        f.session.receive("\x1b[?1l");
        QTest::keyClick(f.terminal, Qt::Key_Up);
        f.session.receive("\x1b[?2l"); // VT52 mode
        QTest::keyClick(f.terminal, Qt::Key_Up);
        f.session.receive("\x1b<");
        QTest::keyClick(f.terminal, Qt::Key_Up);
        // The literal is split after the escape because a hex escape takes every hex digit that
        // follows, and A is one. The Up key is sent as cursor-key, application-mode, cursor-key,
        // VT52 and cursor-key codes in turn, as the host switches modes.
        QCOMPARE(f.sent,
            QByteArray("\x1b[A\x1bOA\x1b[A\x1b"
                       "A\x1b[A"));
    }

    void inactiveTerminalNeitherShowsNorSends()
    {
        Fixture f;
        f.session.setActive(false);
        QSignalSpy bPlus(&f.session, &TerminalSession::bPlusStarted);
        f.session.receive("hidden");
        QTest::keyClick(f.terminal, Qt::Key_A);
        // An identification query would make the emulator send a reply. An empty sent buffer
        // therefore shows received bytes were not processed.
        f.session.receive("\x1b[c"); // a query would be answered if it were processed
        QCOMPARE(f.sent, QByteArray());
        QCOMPARE(f.terminal->lineText(f.terminal->firstVisibleLine()), QString());

        // Text written locally by the session still appears while inactive.
        f.session.writeText("notice");
        QCOMPARE(f.terminal->lineText(f.terminal->firstVisibleLine()), QStringLiteral("notice"));

        f.session.setActive(true);
        f.session.setHalfDuplex(true);
        QTest::keyClicks(f.terminal, QStringLiteral("ab"));
        QCOMPARE(f.sent, QByteArray("ab"));
        // Half duplex echoes typed characters on the screen as well as sending them, so they
        // follow "notice".
        QCOMPARE(f.terminal->lineText(f.terminal->firstVisibleLine()), QStringLiteral("noticeab"));
    }

    void cursorMovesAreReportedOncePerFrame()
    {
        Fixture f;
        QSignalSpy moves(f.terminal, &Terminal::cursorMoved);
        for (int row = 1; row <= 20; ++row)
            f.session.receive("\x1b[" + QByteArray::number(row) + ";10H");
        // Twenty cursor moves within one frame give a single signal carrying the last position,
        // row 20, column 10.
        QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, 10000);
        QCOMPARE(moves[0], (QVariantList{20, 10}));
    }

    void typedCharactersPassTheFilter()
    {
        Fixture f;
        // The filter drops carriage returns, so Return sends nothing while A goes through.
        f.terminal->setTypedCharFilter([](char c) { return c != '\r'; });
        QTest::keyClick(f.terminal, Qt::Key_A);
        QTest::keyClick(f.terminal, Qt::Key_Return);
        QCOMPARE(f.sent, QByteArray("a"));
    }

    void paintsTheSixteenColours()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.terminal->setColours(15, 4);
        f.terminal->clearScreen();
        // The cursor is hidden so it cannot paint over cell 0. The two cells with background 41
        // use colour 1, the next two the default background 4, and the two in reverse video show
        // foreground 15 as their background.
        f.session.receive("\x1b[?25l\x1b[41m  \x1b[0m  \x1b[7m  ");
        f.terminal->repaintNow();
        const QImage image = f.terminal->grab().toImage();
        QCOMPARE(image.pixelColor(f.cellCentre(0, 0)), TerminalPalette::colour(1));
        QCOMPARE(image.pixelColor(f.cellCentre(0, 2)), TerminalPalette::colour(4));
        QCOMPARE(image.pixelColor(f.cellCentre(0, 4)), TerminalPalette::colour(15)); // reverse
        // A cell far from the written text shows the default background.
        QCOMPARE(image.pixelColor(f.cellCentre(5, 40)), TerminalPalette::colour(4));
    }
};

QTEST_MAIN(TerminalWidgetTest)
#include "terminal_widget.moc"
