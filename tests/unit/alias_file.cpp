// The alias file: found without case, read with either line end, replaced whole.
#include "cmdline/AliasList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class AliasFileTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir dir;
        {
            // The name is in upper case so that fileIn, given only the folder, has to find it
            // without regard to case; the braces close the file before it is read.
            QFile file(dir.filePath(QStringLiteral("ALIAS.INI")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The first line ends in CR LF and the rest in LF; "noblank" has no blank after its
            // name, so it defines nothing.
            file.write("/GO first\r\n/go /SAY second\nnoblank\n");
        }
        const QString path = AliasList::fileIn(dir.path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("ALIAS.INI"));
        AliasList aliases;
        aliases.load(path);
        // "/Go" matches both "/GO" and "/go" lines, giving each one's text in file order.
        QCOMPARE(aliases.ExpandAlias(QStringLiteral("/Go")), (QStringList{"first", "/SAY second"}));
        QCOMPARE(aliases.ExpandAlias(QStringLiteral("noblank")), QStringList());

        aliases.setLines({"/LOGON /WAITFOR login: 10", "/LOGON guest"});
        QCOMPARE(aliases.save(path), QString());
        // Saving replaces the found file in place, leaving no second file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ALIAS.INI"});
        AliasList again;
        again.load(AliasList::fileIn(dir.path()));
        QCOMPARE(again.lines(), aliases.lines());

        // A file that cannot be written is reported.
        QVERIFY(!aliases.save(dir.filePath(QStringLiteral("missing/alias.ini"))).isEmpty());
    }

    void missingFileIsEmpty()
    {
        QTemporaryDir dir;
        AliasList aliases;
        aliases.setLines({"/X y"});
        aliases.load(AliasList::fileIn(dir.path()));
        QCOMPARE(aliases.lines(), QStringList());
    }
};

QTEST_GUILESS_MAIN(AliasFileTest)
#include "alias_file.moc"
