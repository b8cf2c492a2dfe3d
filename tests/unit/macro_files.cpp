// The macro bank's two files and the escapes of a macro's text.
#include "base/RecordingPrompt.h"
#include "macros/MacroBank.h"
#include "macros/MacroText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening with WriteOnly truncates the file, so each call replaces the whole contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// n numbered lines "<prefix>1" ... with the line end given.
QByteArray numbered(const QByteArray &prefix, int n, const QByteArray &end = "\n")
{
    // Numbering starts at 0: numbered("c", 3) gives "c0\nc1\nc2\n".
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += prefix + QByteArray::number(i) + end;
    return bytes;
}

} // namespace

class MacroFilesTest : public QObject {
    Q_OBJECT

private slots:
    // captions: the caption file's contents (absent when null);
    // warned: whether the load warns about the caption file.
    void loading_data()
    {
        // fileName is the caption file's spelling on disk, with an empty name meaning no file;
        // kept is how many captions must load.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("captions");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("warned");
        QTest::newRow("exact, LF") << "MacCaps.dat" << numbered("c", 51) << 51 << false;
        QTest::newRow("exact, CR LF, other case")
            << "MACCAPS.DAT" << numbered("c", 51, "\r\n") << 51 << false;
        QTest::newRow("no final line end") << "MacCaps.Dat" << numbered("c", 51).chopped(1) << 51 << false;
        // An absent caption file loads no captions and raises no warning.
        QTest::newRow("missing") << "" << QByteArray() << 0 << false;
        // A file that is short, empty or too long warns once. The 60-line file still keeps its
        // first 51 captions.
        QTest::newRow("short") << "MacCaps.dat" << numbered("c", 50) << 50 << true;
        QTest::newRow("empty") << "MacCaps.dat" << QByteArray("") << 0 << true;
        QTest::newRow("over-long") << "MacCaps.dat" << numbered("c", 60) << 51 << true;
    }
    void loading()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, captions);
        QFETCH(int, kept);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        // The caption file uses each row's case, while the command file is always named
        // maccmds.DAT. Loading must therefore find both files without regard to case.
        if (!fileName.isEmpty())
            writeFile(dir.filePath(fileName), captions);
        writeFile(dir.filePath(QStringLiteral("maccmds.DAT")), numbered("t", 51, "\r\n"));
        RecordingPrompt prompt;
        MacroBank bank;
        bank.load(dir.path(), prompt);

        QCOMPARE(bank.captions().size(), MacroBank::entryCount);
        QCOMPARE(bank.texts().size(), MacroBank::entryCount);
        for (int i = 0; i < MacroBank::entryCount; ++i)
            QCOMPARE(bank.caption(i), i < kept ? QStringLiteral("c%1").arg(i) : QString());
        // entry(4, 9) is index 50 and so holds "t50", the last line of the CR LF command file.
        QCOMPARE(bank.text(MacroBank::entry(4, 9)), QStringLiteral("t50"));
        QCOMPARE(prompt.texts().size(), warned ? 1 : 0);
        if (warned)
            QVERIFY2(prompt.texts()[0].startsWith(QStringLiteral("Macro caption file ")),
                qPrintable(prompt.texts()[0]));
        // The file the user had is still there, as it was, until the bank is saved.
        if (!fileName.isEmpty())
            QCOMPARE(readFile(dir.filePath(fileName)), captions);
    }

    // Saved over the file found without case, 51 lines, nothing else left behind.
    void savingReplacesTheFilesFound()
    {
        QTemporaryDir dir;
        // A 40-line caption file in capitals makes the first load warn about a short file.
        writeFile(dir.filePath(QStringLiteral("MACCAPS.DAT")), numbered("c", 40, "\r\n"));
        RecordingPrompt prompt;
        MacroBank bank;
        bank.load(dir.path(), prompt);
        bank.setCaption(MacroBank::entry(0, 0), QStringLiteral("Logon"));
        // This text contains CR LF. After saving and reloading it reads "two  lines", each
        // line-end character turned into a space, so the text stays on one line of the file.
        bank.setText(MacroBank::entry(1, 2), QStringLiteral("two\r\nlines"));
        QCOMPARE(bank.save(dir.path()), QString());

        // Saving writes over MACCAPS.DAT under the name it was found with and creates MacCmds.dat.
        // No other file, such as a temporary one, may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"MACCAPS.DAT", "MacCmds.dat"}));
        MacroBank again;
        again.load(dir.path(), prompt);
        QCOMPARE(prompt.texts().size(), 1); // the first load's short file only
        QCOMPARE(again.captions(), bank.captions());
        QCOMPARE(again.caption(1), QStringLiteral("Logon"));
        // Caption 39 is the last one read from the short file; captions 40 to 50 stay empty.
        QCOMPARE(again.caption(39), QStringLiteral("c39"));
        QCOMPARE(again.text(13), QStringLiteral("two  lines"));
        // The command file is written with one line per entry, 51 in all.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("MacCmds.dat"))).count('\n'), 51);
    }

    void saveFailureIsReported()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
        // Saving into a folder that does not exist returns a non-empty error message instead of an
        // empty one.
        QVERIFY(!MacroBank().save(missing).isEmpty());
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        // A caret and a letter give a control character: "^M" gives "\r", "^[" gives ESC, "^j"
        // gives "\n" (case is ignored) and "^@" gives character 0. "^^" gives a single caret.
        QTest::newRow("caret M") << "Hello^M"
                                 << "Hello\r";
        QTest::newRow("two carets") << "a^^b"
                                    << "a^b";
        QTest::newRow("caret bracket") << "^[[2J"
                                       << "\x1b[2J";
        QTest::newRow("lower-case letter") << "^j"
                                           << "\n";
        QTest::newRow("caret at sign") << "^@x" << QString(QChar(0)) + "x";
        // A caret with nothing after it gives character 192, as this row and the three-caret row
        // assert.
        QTest::newRow("caret at the end") << "ab^" << QStringLiteral("ab") + QChar(192);
        QTest::newRow("three carets at the end") << "^^^" << QStringLiteral("^") + QChar(192);
        // "<H>" and two upper-case hex digits give one character. Here 41 and 42 give "AB" and 1B
        // gives ESC.
        QTest::newRow("hex pair") << "<H>41<H>42"
                                  << "AB";
        QTest::newRow("hex between text") << "x<H>1By"
                                          << "x\x1by";
        // A lower-case hex digit counts as 0, so "1b" gives 0x10, which is 16.
        QTest::newRow("lower-case hex digit counts 0") << "<H>1b" << QString(QChar(16));
        // Hex is expanded before carets: "<H>5E" yields "^", which then joins "M" to give "\r".
        QTest::newRow("hex makes a caret escape") << "<H>5EM"
                                                  << "\r";
        QTest::newRow("hex high byte") << "<H>FF" << QString(QChar(255));
        // Hex with fewer than two following characters, or a lower-case "<h>" tag, stays as
        // literal text.
        QTest::newRow("hex without two characters stays") << "a<H>4"
                                                          << "a<H>4";
        QTest::newRow("lower-case tag is text") << "<h>41"
                                                << "<h>41";
        // "<H>3C" yields "<", and the following "H>41" is not scanned again, so the result is the
        // literal "<H>41".
        QTest::newRow("hex result is not scanned again") << "<H>3CH>41"
                                                         << "<H>41";
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(MacroText::expand(text), sent);
    }
};

QTEST_GUILESS_MAIN(MacroFilesTest)
#include "macro_files.moc"
