/*
 * Exercises TLog writing to a file in the temp directory. It covers date and time stamps in the
 * system locale, each line flushed at once, truncation or append on first open, enabling and
 * disabling, retry after a failed open, an empty name and switching files. makeLog fixes the clock
 * so stamped lines are predictable, and init deletes the file before each test.
 */
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include "base/TLog.h"

class TLogTest : public QObject {
    Q_OBJECT

    QString path;
    const QDateTime fixed{QDate(2026, 3, 4), QTime(5, 6, 7)};

    QByteArray contents() const
    {
        QFile file(path);
        // The marker tells a missing file apart from an empty one in comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void put(const QByteArray &bytes) const
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::unique_ptr<TLog> makeLog(bool date = false, bool time = false) const
    {
        auto log = std::make_unique<TLog>(path);
        log->setDateStamp(date);
        log->setTimeStamp(time);
        // The clock always returns fixed, so stamps never depend on when the test runs.
        log->setClock([this] { return fixed; });
        return log;
    }

private slots:
    void init()
    {
        path = QDir::temp().filePath(QStringLiteral("tarnexlog.txt"));
        QFile::remove(path);
    }

    void stamps_data()
    {
        const QLocale locale = QLocale::system();
        const QString date = locale.toString(fixed.date(), QLocale::ShortFormat);
        // Expected stamps are built with the same locale formats, short date and long time, so the
        // rows match under any system locale.
        const QString time = locale.toString(fixed.time(), QLocale::LongFormat);
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << true << true << date + " - " + time + " - Current Dir=/x/";
        QTest::newRow("date only") << true << false << date + " - Current Dir=/x/";
        QTest::newRow("time only") << false << true << time + " - Current Dir=/x/";
        QTest::newRow("none") << false << false << QStringLiteral("Current Dir=/x/");
    }
    void stamps()
    {
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(QString, line);
        makeLog(date, time)->write(QStringLiteral("Current Dir=/x/"));
        QCOMPARE(QString::fromUtf8(contents()), line + "\n");
    }

    void eachLineIsOnDiskAtOnce()
    {
        auto log = makeLog();
        log->write(QStringLiteral("one"));
        QCOMPARE(contents(), QByteArray("one\n"));
        log->write(QStringLiteral("two \u00e9"));
        // The é reaches the file as the two UTF-8 bytes C3 A9 by the time write returns.
        QCOMPARE(contents(), QByteArray("one\ntwo \xc3\xa9\n"));
    }

    // With append off, an existing file survives until the first write, which truncates it before
    // writing.
    void appendOffEmptiesAtFirstLine()
    {
        put("previous run\n");
        auto log = makeLog();
        QCOMPARE(contents(), QByteArray("previous run\n")); // nothing before the first line
        log->write(QStringLiteral("new run"));
        QCOMPARE(contents(), QByteArray("new run\n"));
    }

    void appendOnKeepsFile()
    {
        put("previous run\n");
        auto log = makeLog();
        log->setAppend(true);
        log->write(QStringLiteral("new run"));
        QCOMPARE(contents(), QByteArray("previous run\nnew run\n"));
    }

    void disabledTouchesNothing()
    {
        put("previous run\n");
        auto log = makeLog();
        log->setEnabled(false);
        log->write(QStringLiteral("dropped"));
        QCOMPARE(contents(), QByteArray("previous run\n"));
        // A disabled log never opens the file, which is why the later first write still truncates
        // it.
        QVERIFY(!log->isOpen());
        // Enabled later in the run and never opened: the first line starts the file anew.
        log->setEnabled(true);
        log->write(QStringLiteral("first"));
        QCOMPARE(contents(), QByteArray("first\n"));
        // Disabled and enabled again after it was opened: lines continue the file.
        log->setEnabled(false);
        log->write(QStringLiteral("dropped"));
        log->setEnabled(true);
        log->write(QStringLiteral("second"));
        QCOMPARE(contents(), QByteArray("first\nsecond\n"));
    }

    void failedOpenIsSilentAndRetried()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("later"));
        path = dir + QStringLiteral("/log.txt");
        auto log = makeLog();
        log->write(QStringLiteral("lost"));
        // The missing folder makes the open fail and the line is dropped; the next write tries the
        // open again and succeeds once the folder exists.
        QVERIFY(!log->isOpen());
        QVERIFY(QDir().mkpath(dir));
        log->write(QStringLiteral("kept"));
        QCOMPARE(contents(), QByteArray("kept\n"));
    }

    void emptyFileNameWritesNothing()
    {
        TLog log{QString()};
        log.write(QStringLiteral("nowhere"));
        // With no file name, the write goes nowhere and nothing is opened.
        QVERIFY(!log.isOpen());
    }

    void renamingStartsTheNewFileAfresh()
    {
        auto log = makeLog();
        log->write(QStringLiteral("a"));
        const QString other = QDir::temp().filePath(QStringLiteral("other.txt"));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old\n");
        }
        // After switching, the new file is truncated on its first write, replacing its old line,
        // and the previous file keeps only what was written before the switch.
        log->setFileName(other);
        log->write(QStringLiteral("b"));
        QCOMPARE(contents(), QByteArray("a\n"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("b\n"));
    }
};

QTEST_GUILESS_MAIN(TLogTest)
#include "tlog.moc"
