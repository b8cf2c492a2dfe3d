/*
 * Tests ProgramDir::resolve, which picks the program's data folder from an environment and the
 * executable's folder, and FileNames, which finds a file in a folder whatever the case of its
 * name. init wipes and recreates a temporary root named after the current data tag, so each data
 * row starts with an empty tree. Test functions without data rows share the root made from an
 * empty tag.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "base/FileNames.h"
#include "base/ProgramDir.h"

class ProgramFilesTest : public QObject {
    Q_OBJECT

    QString root;

    // Creates any missing parent folders, then an empty file.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        root = QDir::temp().filePath(QStringLiteral("pf-%1").arg(QTest::currentDataTag()));
        QDir(root).removeRecursively();
        QDir().mkpath(root);
    }

    void programDir_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("dataHome");
        // Each expected path is relative to root and ends in "/".
        QTest::addColumn<QString>("expected"); // below root
        // TARNEX_HOME wins even when the portable marker file exists.
        QTest::newRow("home override") << "h" << true << "d"
                                       << "h/";
        // Repeated trailing slashes on the override collapse to one.
        QTest::newRow("home with slashes") << "h//" << false << ""
                                           << "h/";
        // Without an override, the marker file next to the executable makes the executable's
        // folder the data folder.
        QTest::newRow("portable") << "" << true << "d"
                                  << "exe/";
        QTest::newRow("data home") << "" << false << "d"
                                   << "d/Tarnex/";
        // A relative XDG_DATA_HOME is ignored and the folder falls back below HOME, exactly as
        // with no XDG_DATA_HOME at all.
        QTest::newRow("relative data home ignored") << "" << false << "rel"
                                                    << "u/.local/share/Tarnex/";
        QTest::newRow("default") << "" << false << ""
                                 << "u/.local/share/Tarnex/";
    }
    void programDir()
    {
        QFETCH(QString, home);
        QFETCH(bool, portable);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        const QString exe = root + QStringLiteral("/exe");
        QDir().mkpath(exe);
        if (portable)
            touch(exe + QStringLiteral("/tarnex.portable"));
        // An empty environment, not the process's own, so only the variables inserted below take
        // part.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/u"));
        if (!home.isEmpty())
            env.insert(QStringLiteral("TARNEX_HOME"), root + QLatin1Char('/') + home);
        if (dataHome == QLatin1String("rel"))
            env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/path"));
        else if (!dataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), root + QLatin1Char('/') + dataHome);
        const QString dir = ProgramDir::resolve(env, exe);
        QCOMPARE(dir, root + QLatin1Char('/') + expected);
        // resolve also creates the folder it returns.
        QVERIFY(QFileInfo(dir).isDir());
    }

    // A folder path may end in "/" without doubling the separator in the result.
    void lookupIgnoresCase()
    {
        touch(root + QStringLiteral("/Phone.Dat"));
        touch(root + QStringLiteral("/maccaps.dat"));
        touch(root + QStringLiteral("/MACCAPS.DAT"));
        QCOMPARE(FileNames::lookup(root, QStringLiteral("Phone.dat")), root + QStringLiteral("/Phone.Dat"));
        QCOMPARE(FileNames::lookup(root + QLatin1Char('/'), QStringLiteral("PHONE.DAT")),
            root + QStringLiteral("/Phone.Dat"));
        // Exact spelling first, else the first in sorted order.
        QCOMPARE(
            FileNames::lookup(root, QStringLiteral("maccaps.dat")), root + QStringLiteral("/maccaps.dat"));
        // No exact match for "MacCaps.Dat", so the first in sorted order wins: upper-case
        // "MACCAPS.DAT" sorts before "maccaps.dat".
        QCOMPARE(
            FileNames::lookup(root, QStringLiteral("MacCaps.Dat")), root + QStringLiteral("/MACCAPS.DAT"));
        // Nothing matches: the name as given, to be created.
        QCOMPARE(FileNames::lookup(root, QStringLiteral("alias.ini")), root + QStringLiteral("/alias.ini"));
        // resolve splits a full path, looks the file name up in its folder and returns the
        // spelling found on disk.
        QCOMPARE(
            FileNames::resolve(root + QStringLiteral("/PHONE.dat")), root + QStringLiteral("/Phone.Dat"));
        // A folder that does not exist gives the joined path unchanged.
        QCOMPARE(FileNames::lookup(root + QStringLiteral("/missing"), QStringLiteral("x")),
            root + QStringLiteral("/missing/x"));
    }
};

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "program_files.moc"
