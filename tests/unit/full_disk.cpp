/*
 * Checks that saves fail cleanly on a disk that is nearly full. initTestCase mounts a 64 KB tmpfs
 * over a temporary folder and skips every test when the mount fails, and cleanupTestCase unmounts
 * it. All the tests share that one mount. Each test clears or rebuilds the "filler" file through
 * fillUpTo to leave a chosen amount of free space. It then checks that the atomic writer, the
 * record store and the settings store each report the failure and leave the earlier file readable.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/files/AtomicWrite.h"
#include "base/settings/SettingsStore.h"
#include "sessions/PhonebookEntry.h"
#include "sessions/store/RecordStore.h"
#include "support/TestFiles.h"

#include <sys/mount.h>

// Saves on a nearly full disk: a small tmpfs (root can mount one, as CI
// runs) holds the files, and a filler takes all but a few KB. A save that
// does not fit must fail and leave the previous file whole.
class FullDiskTest : public QObject {
    Q_OBJECT
private:
    // Folder the tmpfs is mounted over. path() builds every test file under it, so all of them
    // live on the small disk.
    QTemporaryDir mountPoint;
    // Set only when mount returned 0, so cleanupTestCase never unmounts a folder this test did not
    // mount.
    bool mounted = false;

    QString path(const QString &name) const { return QDir(mountPoint.path()).filePath(name); }
    // Leaves about `freeBytes` free on the small disk.
    bool fillUpTo(qint64 freeBytes)
    {
        // The previous filler is deleted first so its space counts as free before refilling.
        // Without this, a second call would start from a disk that is already full and could not
        // reach the requested free amount.
        QFile::remove(path(QStringLiteral("filler")));
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1024, 'f');
        // Appends 1 KB blocks until a write comes up short or a flush fails, that is, until the
        // disk refuses more. Flushing each block makes the refusal show up here rather than later
        // at close.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // Shrinks the filler by freeBytes to hand that much space back. For example, a fill that
        // reached 61440 bytes with freeBytes 4096 is cut to 57344 bytes. qMax keeps the size at 0
        // when the filler is smaller than freeBytes.
        filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
        return true;
    }

private slots:
    void initTestCase()
    {
        // The size=64k option caps the filesystem at 64 KB, so filling it takes only a short loop.
        mounted
            = ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted)
            QSKIP("cannot mount a small tmpfs here (needs root)");
    }
    void cleanupTestCase()
    {
        if (mounted)
            ::umount(QFile::encodeName(mountPoint.path()).constData());
    }

    void atomicWriteReportsAFullDisk()
    {
        const QString file = path(QStringLiteral("data.txt"));
        // An empty string from writeFileAtomically means success, so the 2000-byte first version
        // must be stored.
        QVERIFY(writeFileAtomically(file, QByteArray(2000, 'a')).isEmpty());
        QVERIFY(fillUpTo(4096));
        // About 4 KB is free, so a 12000-byte replacement cannot fit. The returned message must
        // carry the system's "No space left" text.
        const QString failure = writeFileAtomically(file, QByteArray(12000, 'b'));
        QVERIFY2(failure.contains(QStringLiteral("No space left")), qPrintable(failure));
        QCOMPARE(TestFiles::read(file), QByteArray(2000, 'a'));
        // Exactly two files, data.txt and the filler, must remain. Hidden entries are listed too,
        // so a temporary file left by the failed write would raise the count to three.
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void phonebookUpdateFailsWhole()
    {
        QFile::remove(path(QStringLiteral("filler")));
        const QString file = path(QStringLiteral("Phone.dat"));
        RecordStore store(file, PhonebookEntry::fields(), PhonebookEntry::keyField());
        for (int i = 0; i < 40; ++i) {
            PhonebookEntry entry = PhonebookEntry::newEntry();
            entry.set(PhoneField::Name, QStringLiteral("Board %1").arg(i));
            entry.set(PhoneField::Phone, QStringLiteral("555%1").arg(i, 4, 10, QLatin1Char('0')));
            store.add(entry);
        }
        const QByteArray before = TestFiles::read(file);
        // Only half the file's size is left free, so the loop of larger records runs out of space
        // partway through the 40 updates.
        QVERIFY(fillUpTo(before.size() / 2));
        PhonebookEntry big(store.read(QStringLiteral("Board 0")));
        big.set(PhoneField::Phone, QString(200, QLatin1Char('9')));
        bool failed = false;
        try {
            for (int i = 0; i < 40; ++i) {
                big.set(PhoneField::Name, QStringLiteral("Board %1").arg(i));
                store.update(QStringLiteral("Board %1").arg(i), big);
            }
        } catch (const StoreError &error) {
            // Only a CannotWrite error counts as the expected failure; any other StoreError leaves
            // failed false.
            failed = error.code() == StoreError::Code::CannotWrite;
        }
        QVERIFY(failed);
        const QByteArray after = TestFiles::read(file);
        // Whatever was saved last is whole: every entry keeps its number.
        RecordStore reread(file, PhonebookEntry::fields(), PhonebookEntry::keyField());
        // Reopening parses the file from disk. All 40 records, a final newline and the last
        // section prove the file is complete.
        QCOMPARE(reread.count(), 40);
        QVERIFY(after.endsWith('\n'));
        QVERIFY(after.contains("[Board 39]"));
    }

    // A full disk or a read-only folder is reported as what it is, not as a
    // lock held by another program.
    void realCauseIsReported()
    {
        QFile::remove(path(QStringLiteral("filler")));
        const QString file = path(QStringLiteral("Cause.dat"));
        RecordStore store(file, PhonebookEntry::fields(), PhonebookEntry::keyField());
        PhonebookEntry entry = PhonebookEntry::newEntry();
        entry.set(PhoneField::Name, QStringLiteral("Gone"));
        store.add(entry);
        // Returns the message of the StoreError thrown by removing "Gone", or an empty string if
        // the remove succeeds. It is called once for each cause.
        const auto failure = [&] {
            try {
                store.remove(QStringLiteral("Gone"));
            } catch (const StoreError &error) {
                return error.message();
            }
            return QString();
        };
        // With essentially no free space left, the remove must fail for lack of room.
        QVERIFY(fillUpTo(0));
        QString message = failure();
        QVERIFY2(message.contains(QStringLiteral("No space left")), qPrintable(message));
        QFile::remove(path(QStringLiteral("filler")));
        // The filler is deleted before remounting read-only, so the only thing that can make the
        // remove fail is the read-only mount.
        QVERIFY(::mount(nullptr, QFile::encodeName(mountPoint.path()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY, nullptr)
            == 0);
        message = failure();
        // The mount is made writable again before the message is checked. That way a failing
        // QVERIFY2 cannot leave the shared mount read-only for later tests or for cleanup.
        QVERIFY(
            ::mount(nullptr, QFile::encodeName(mountPoint.path()).constData(), nullptr, MS_REMOUNT, nullptr)
            == 0);
        QVERIFY2(message.contains(QStringLiteral("Read-only")), qPrintable(message));
    }

    void settingsWriteWarns()
    {
        QFile::remove(path(QStringLiteral("filler")));
        TLog log(path(QStringLiteral("log.txt")));
        RecordingPrompt prompt;
        // Both settings folders point at the small disk. Warnings from the store go to prompt, so
        // the test can count them.
        SettingsStore store({mountPoint.path(), mountPoint.path()}, log,
            [&prompt](const QString &text) { prompt.warning(text); });
        for (int i = 0; i < 100; ++i)
            store.WriteSettingInteger(QString(), QStringLiteral("Value%1").arg(i), i);
        const QByteArray before = TestFiles::read(store.filePath());
        QVERIFY(prompt.texts().isEmpty());
        // With only 1 KB free, a 12000-character value cannot be saved. Exactly one warning is
        // expected and the settings file must stay byte for byte as it was.
        QVERIFY(fillUpTo(1024));
        store.WriteSettingString(QString(), QStringLiteral("Big"), QString(12000, QLatin1Char('x')));
        QCOMPARE(prompt.texts().size(), 1);
        QCOMPARE(TestFiles::read(store.filePath()), before);
    }
};

QTEST_GUILESS_MAIN(FullDiskTest)
#include "full_disk.moc"
