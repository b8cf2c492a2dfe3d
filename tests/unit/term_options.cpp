/*
 * Checks that TermOptions loads its defaults from an empty settings file, reads back every field
 * it writes, and corrects out-of-range stored values. It also checks that the terminal window's
 * size and maximum size follow from the cell size, the grid and the visible bars. Before each
 * test, init builds a fresh log and SettingsStore and deletes the settings file, so no stored
 * value carries over between tests. Store warnings go to the recording prompt, so a test can
 * assert that none were raised.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "terminal/TermOptions.h"
#include "terminal/TerminalGeometry.h"

// Registering WindowBars lets the windowSizes data table hold it in a column and lets QFETCH take
// it back out.
Q_DECLARE_METATYPE(WindowBars)

// The terminal options through the settings file, and the window sizes
// computed from the character grid.
class TermOptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TLog> log;
    RecordingPrompt prompt;
    // Recreated in init for each test; its warning callback forwards every warning text to prompt.
    std::unique_ptr<SettingsStore> store;

    // Reads the raw settings file so a test can check the key spelling actually written; a missing
    // or unopenable file gives an empty array.
    QByteArray storedText() const
    {
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        log = std::make_unique<TLog>(QDir::temp().filePath(QStringLiteral("term-options-log.txt")));
        store = std::make_unique<SettingsStore>(
            SettingsFolders::fromEnvironment(), *log, [this](const QString &text) { prompt.warning(text); });
        // The file is removed after the store exists, so every load in a test sees only what that
        // test wrote.
        QFile::remove(store->filePath());
        prompt.clear();
    }

    void defaultsWithoutStoredValues()
    {
        const TermOptions options = TermOptions::load(*store);
        QCOMPARE(options.fontName, QStringLiteral("Terminal"));
        QCOMPARE(options.fontSize, 9);
        QCOMPARE(options.fontHeight, -12);
        QCOMPARE(options.foreground, 15);
        QCOMPARE(options.background, 0);
        QCOMPARE(options.termEmu, 1);
        QCOMPARE(options.rows, 25);
        QCOMPARE(options.columns, 80);
        QVERIFY(options.confirmHangup);
        QVERIFY(!options.doorway && !options.exitOnDisconnect && !options.ignoreBackground);
    }

    // Every value written comes back; "Exitondis" is written as "ExitOnDis".
    void roundTrip()
    {
        TermOptions options;
        options.fontName = QStringLiteral("DejaVu Sans Mono");
        options.fontCharset = 0;
        options.fontSize = 14;
        options.fontHeight = -19;
        options.bold = true;
        options.italic = true;
        options.foreground = 11;
        options.background = 4;
        options.ignoreBackground = true;
        options.termEmu = 4;
        options.rows = 50;
        options.columns = 132;
        options.doorway = true;
        options.confirmHangup = false;
        options.exitOnDisconnect = true;
        options.save(*store);

        const TermOptions read = TermOptions::load(*store);
        QCOMPARE(read.fontName, options.fontName);
        QCOMPARE(read.fontCharset, 0);
        QCOMPARE(read.fontSize, 14);
        QCOMPARE(read.fontHeight, -19);
        QVERIFY(read.bold && read.italic && read.ignoreBackground && read.doorway && read.exitOnDisconnect);
        QVERIFY(!read.confirmHangup);
        QCOMPARE(read.foreground, 11);
        QCOMPARE(read.background, 4);
        QCOMPARE(read.termEmu, 4);
        QCOMPARE(read.rows, 50);
        QCOMPARE(read.columns, 132);
        QVERIFY(storedText().contains("ExitOnDis"));
        // An empty prompt record shows that neither save nor load warned.
        QVERIFY(prompt.shown().isEmpty());
    }

    void storedValuesCorrected_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("storedCharset");
        QTest::addColumn<int>("storedRows");
        QTest::addColumn<int>("storedColumns");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // With face Terminal, a stored charset of 0 reads back as 255, while Courier keeps 0. A
        // stored row count of 0 becomes 25, and negative rows and columns become 25 and 80, while
        // 30 by 100 is kept.
        QTest::newRow("Terminal face is always OEM") << "Terminal" << 0 << 0 << 80 << 255 << 25 << 80;
        QTest::newRow("other face keeps its set") << "Courier" << 0 << 30 << 100 << 0 << 30 << 100;
        QTest::newRow("negative grid") << "Terminal" << 255 << -3 << -1 << 255 << 25 << 80;
    }
    void storedValuesCorrected()
    {
        QFETCH(QString, face);
        QFETCH(int, storedCharset);
        QFETCH(int, storedRows);
        QFETCH(int, storedColumns);
        store->write(Setting::TFontName, face);
        store->write(Setting::TFontChar, storedCharset);
        store->write(Setting::Rows, storedRows);
        store->write(Setting::Cols, storedColumns);
        const TermOptions options = TermOptions::load(*store);
        QTEST(options.effectiveCharset(), "charset");
        QTEST(options.rows, "rows");
        QTEST(options.columns, "columns");
        // Saving the loaded options writes the corrected charset back, so the stored value then
        // equals the effective one; for Terminal, 0 becomes 255.
        options.save(*store);
        QTEST(store->read(Setting::TFontChar), "charset");
    }

    void windowSizes_data()
    {
        QTest::addColumn<WindowBars>("bars");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("maximum");
        // 80x25 cells of 8x12, tool bar 30, status bar 20, a frame of 16x39.
        WindowBars plain{30, 25, false, 25, false, 20, true};
        QTest::newRow("status bar shown")
            << plain << QSize(650, 300 + 30 + 20 + 35) << QSize(16 + 645, 39 + 300 + 30 + 20 + 10);
        WindowBars noStatus = plain;
        noStatus.statusBarVisible = false;
        QTest::newRow("status bar hidden still limits")
            << noStatus << QSize(650, 300 + 30 + 35) << QSize(16 + 645, 39 + 300 + 30 + 20 + 10);
        WindowBars all = plain;
        all.macroBarVisible = all.commandLineVisible = true;
        QTest::newRow("macro bar and command line") << all << QSize(650, 300 + 30 + 25 + 25 + 20 + 35)
                                                    << QSize(16 + 645, 39 + 300 + 30 + 25 + 25 + 20 + 10);
    }
    void windowSizes()
    {
        QFETCH(WindowBars, bars);
        const QSize cell(8, 12);
        QTEST(terminalWindowSize(cell, 80, 25, bars), "size");
        // The frame size of 16 by 39 enters only the maximum, which adds it to the grid and the
        // bars.
        QTEST(terminalMaximumSize(QSize(16, 39), cell, 80, 25, bars), "maximum");
    }
};

QTEST_GUILESS_MAIN(TermOptionsTest)
#include "term_options.moc"
