/*
 * Tests AdminLock against a real SettingsStore, with the password kept as value AP under the
 * machine-wide root. machineFile, storedAP and putAP switch the store to Machine for one access
 * and then back to User. ScriptedAdminDialogs supplies the user's input: presses holds one (old,
 * new, confirm) triple per OK press of the change dialog, and typed holds the answers to the
 * access check. init rebuilds the log, prompt, dialogs and store and deletes the machine file
 * before every test, so each test starts with no password.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "extras/AdminDialogs.h"
#include "extras/AdminLock.h"
#include "extras/AdminSecret.h"
#include "support/ScriptedAdminDialogs.h"
#include "support/TestFiles.h"

namespace {

// Fifteen asterisks in the old-password field: the tests show they are refused as an old password,
// even when no password is set.
const QString asterisks(15, QLatin1Char('*'));
// The texts below are compared exactly with prompt.texts(), so any change to their wording breaks
// these tests.
const QString notAuthorized = QStringLiteral("You are not authorized to use this function.");
const QString incorrect = QStringLiteral("Incorrect Password");
const QString mismatch = QStringLiteral("New passwords do not match.");
const QString notAdministrator = QStringLiteral("You must be logged in as administrator to change password");

} // namespace

// The lock over the test runner's private machine-wide folder, the store's own
// failures shown through the same prompt as the window does.
class AdminLockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TLog> log;
    RecordingPrompt prompt;
    ScriptedAdminDialogs dialogs;
    std::unique_ptr<SettingsStore> store;
    QString logPath;

    std::unique_ptr<AdminLock> makeLock()
    {
        // Each call builds a new lock over the current store; tests use a second makeLock() to
        // stand for the next program start.
        return std::make_unique<AdminLock>(*store, prompt, dialogs, *log);
    }
    QString machineFile()
    {
        // The machine-wide path is read while the root is Machine, then the root goes back to
        // User, which is the state userRootAfterwards expects.
        store->setRoot(SettingsStore::Root::Machine);
        const QString path = store->filePath();
        store->setRoot(SettingsStore::Root::User);
        return path;
    }
    QByteArray storedAP()
    {
        store->setRoot(SettingsStore::Root::Machine);
        const QByteArray value = store->read(Setting::AP);
        store->setRoot(SettingsStore::Root::User);
        return value;
    }
    void putAP(const QByteArray &value)
    {
        store->setRoot(SettingsStore::Root::Machine);
        // A failed QVERIFY here returns from putAP only; the calling test continues.
        QVERIFY(store->write(Setting::AP, value));
        store->setRoot(SettingsStore::Root::User);
    }
    // Sets the password from no password through the dialog.
    void setFirstPassword(AdminLock &lock, const QString &password)
    {
        // A single press with an empty old field and matching new and confirm values. The checks
        // after it require that the press was used and that no warning was shown.
        dialogs.presses = {{QString(), password, password}};
        lock.AdminPassword1Click();
        QVERIFY(dialogs.presses.isEmpty());
        QCOMPARE(prompt.texts(), QStringList());
    }
    bool check(AdminLock &lock, const QString &typed)
    {
        dialogs.typed = {typed};
        return lock.AdminCheck();
    }

private slots:
    void init()
    {
        // A fixed log file in the temp folder is removed first, so log checks see only this test's
        // lines.
        logPath = QDir::temp().filePath(QStringLiteral("admin-log.txt"));
        QFile::remove(logPath);
        log = std::make_unique<TLog>(logPath);
        prompt.clear();
        dialogs = ScriptedAdminDialogs();
        store = std::make_unique<SettingsStore>(
            SettingsFolders::fromEnvironment(), *log, [this](const QString &text) { prompt.warning(text); });
        // The machine file can be removed only after the store exists, because its path comes from
        // the store.
        QFile::remove(machineFile());
    }

    void noPasswordAllowsWithoutAsking()
    {
        auto lock = makeLock();
        QVERIFY(!lock->isLocked());
        // With no stored password, access is allowed and the dialog is never opened.
        QVERIFY(lock->AdminCheck());
        QCOMPARE(dialogs.accessAsked, 0);
        QCOMPARE(prompt.texts(), QStringList());
    }

    void checkComparesExactly_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same") << "Sesame"
                              << "Sesame" << true;
        QTest::newRow("case") << "Sesame"
                              << "sesame" << false;
        QTest::newRow("nothing typed") << "Sesame"
                                       << "" << false;
        // The password is stored with its trailing blanks, so the first setting does not trim;
        // only typing them exactly matches.
        QTest::newRow("trailing blanks typed") << "Sesame  "
                                               << "Sesame  " << true;
        QTest::newRow("trailing blanks left off") << "Sesame  "
                                                  << "Sesame" << false;
        QTest::newRow("leading blank left off") << " Sesame"
                                                << "Sesame" << false;
        QTest::newRow("blank added") << "Sesame"
                                     << "Sesame " << false;
        QTest::newRow("non-latin") << "p\u00e4ss\u20ac"
                                   << "p\u00e4ss\u20ac" << true;
    }
    void checkComparesExactly()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        auto lock = makeLock();
        setFirstPassword(*lock, password);
        // Asked every time: a right answer is not remembered.
        for (int round = 0; round < 2; ++round) {
            prompt.clear();
            QCOMPARE(check(*lock, typed), allowed);
            QCOMPARE(prompt.texts(), allowed ? QStringList() : QStringList{notAuthorized});
        }
        // Two rounds give two questions, whatever the answers were.
        QCOMPARE(dialogs.accessAsked, 2);
    }

    // The old field is compared with the password without its outer blanks.
    void oldPasswordIsTheTrimmedOne_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("accepted");
        // The stored password is trimmed and compared with the old field as typed. "  Sesame  "
        // needs "Sesame", "Sesame  " refuses "Sesame  ", "Open Sesame " needs "Open Sesame", and "
        // " trims to nothing, so an empty field is accepted.
        QTest::newRow("none, asterisks left") << "" << asterisks << false;
        QTest::newRow("none, emptied") << ""
                                       << "" << true;
        QTest::newRow("plain") << "Sesame"
                               << "Sesame" << true;
        QTest::newRow("case") << "Sesame"
                              << "SESAME" << false;
        QTest::newRow("blanks removed") << "  Sesame  "
                                        << "Sesame" << true;
        QTest::newRow("blanks as typed") << "Sesame  "
                                         << "Sesame  " << false;
        QTest::newRow("inner blank kept") << "Open Sesame "
                                          << "Open Sesame" << true;
        QTest::newRow("only blanks") << "   "
                                     << "" << true;
    }
    void oldPasswordIsTheTrimmedOne()
    {
        QFETCH(QString, password);
        QFETCH(QString, old);
        QFETCH(bool, accepted);
        auto lock = makeLock();
        // The rows with no password skip the first setting; asterisks are then refused and an
        // emptied field is accepted.
        if (!password.isEmpty())
            setFirstPassword(*lock, password);
        dialogs.presses = {{old, QStringLiteral("next"), QStringLiteral("next")}};
        lock->AdminPassword1Click();
        QCOMPARE(prompt.texts(), accepted ? QStringList() : QStringList{incorrect});
        // A refused change leaves the old password (or none) in effect.
        QVERIFY(check(*lock, accepted ? QStringLiteral("next") : password));
    }

    // A refused OK keeps the dialog open for another try; Cancel changes nothing.
    void refusedOkStaysOpen()
    {
        auto lock = makeLock();
        setFirstPassword(*lock, QStringLiteral("first"));
        // Three presses in one dialog session: the asterisks are refused as incorrect, "second"
        // and "Second" differ in case so they mismatch, and the third press is accepted.
        dialogs.presses = {{asterisks, QStringLiteral("a"), QStringLiteral("a")},
            {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("Second")},
            {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second")}};
        lock->AdminPassword1Click();
        QCOMPARE(prompt.texts(), (QStringList{incorrect, mismatch}));
        QVERIFY(check(*lock, QStringLiteral("second")));

        const QByteArray stored = storedAP();
        prompt.clear();
        // Only one press is scripted; the dialog stays open after the mismatch, and the next OK
        // finds no script, which is read as Cancel.
        dialogs.presses = {{QStringLiteral("second"), QStringLiteral("x"), QStringLiteral("y")}};
        lock->AdminPassword1Click(); // mismatch, then cancelled
        QCOMPARE(prompt.texts(), QStringList{mismatch});
        QCOMPARE(storedAP(), stored);
        QVERIFY(check(*lock, QStringLiteral("second")));
    }

    void emptyNewPasswordRemovesTheLock()
    {
        auto lock = makeLock();
        setFirstPassword(*lock, QStringLiteral("Sesame"));
        // Empty new and confirm fields remove the password instead of setting an empty one.
        dialogs.presses = {{QStringLiteral("Sesame"), QString(), QString()}};
        lock->AdminPassword1Click();
        QVERIFY(!lock->isLocked());
        QCOMPARE(storedAP(), QByteArray());
        // A new lock also finds no password and allows access without asking.
        QVERIFY(makeLock()->AdminCheck());
        QCOMPARE(dialogs.accessAsked, 0);
    }

    // The world-readable file holds salted digests, not the password, and they
    // are read back by the next start.
    void storedValueHoldsNoPasswordAndSurvivesReload()
    {
        // The trailing blank makes the plain-text and trimmed forms differ, which the checks below
        // rely on.
        const QString password = QStringLiteral("Hunter2 ");
        setFirstPassword(*makeLock(), password);
        const QByteArray stored = storedAP();
        QCOMPARE(stored.size(), 114);
        QVERIFY(stored.startsWith("PBKDF2-SHA256\x01"));
        QVERIFY(!stored.contains("Hunter2"));
        const QByteArray file = TestFiles::read(machineFile());
        QVERIFY(!file.contains("Hunter2"));
        // The file must contain neither the plain text nor its hex form.
        QVERIFY(!file.toLower().contains(QByteArray("Hunter2").toHex()));

        auto reloaded = makeLock();
        QVERIFY(reloaded->isLocked());
        QVERIFY(check(*reloaded, password));
        // Without the blank the check fails, because access checks compare exactly.
        QVERIFY(!check(*reloaded, QStringLiteral("Hunter2")));
        dialogs.presses = {{QStringLiteral("Hunter2"), QStringLiteral("x"), QStringLiteral("x")}};
        reloaded->AdminPassword1Click(); // the old field takes it without the blank
        // The single notAuthorized comes from the refused check above; the accepted change shows
        // nothing.
        QCOMPARE(prompt.texts(), QStringList{notAuthorized});
        QVERIFY(check(*reloaded, QStringLiteral("x")));

        // Fresh salts: the same password never gives the same stored value.
        QVERIFY(AdminSecret::seal(password).stored() != stored);
    }

    // A value this program did not write cannot be checked: it locks everything.
    void unknownStoredValueLocks_data()
    {
        QTest::addColumn<QByteArray>("value");
        // A valid sealed value, which the rows below damage.
        const QByteArray good = AdminSecret::seal(QStringLiteral("pw")).stored();
        QTest::newRow("scrambled bytes") << QByteArray("\x9c\x1f\xe0\x05", 4);
        QTest::newRow("cut short") << good.left(good.size() - 1);
        QTest::newRow("longer") << good + '\0';
        // The row names place a version byte at offset 13, right after the 13-character
        // "PBKDF2-SHA256" prefix, and an iteration count in bytes 14 to 17.
        QTest::newRow("other version") << QByteArray(good).replace(13, 1, "\x02");
        QTest::newRow("no iterations") << QByteArray(good).replace(14, 4, QByteArray(4, '\0'));
        QTest::newRow("absurd iterations") << QByteArray(good).replace(14, 4, QByteArray(4, '\xff'));
    }
    void unknownStoredValueLocks()
    {
        QFETCH(QByteArray, value);
        putAP(value);
        auto lock = makeLock();
        QVERIFY(lock->isLocked());
        QVERIFY(!check(*lock, QString()));
        QVERIFY(!check(*lock, QStringLiteral("pw")));
        // Two presses, one with an empty old field and one with asterisks. Both are refused, so
        // neither an empty answer nor the asterisks can clear a value the lock could not check.
        dialogs.presses = {{QString(), QString(), QString()}, {asterisks, QString(), QString()}};
        lock->AdminPassword1Click();
        // Two notAuthorized texts from the checks above, then one incorrect text per press; the
        // scripts are then used up, so the dialog is cancelled.
        QCOMPARE(prompt.texts(), (QStringList{notAuthorized, notAuthorized, incorrect, incorrect}));
        QCOMPARE(storedAP(), value);
        QVERIFY(TestFiles::read(logPath).contains("AP is not in a known form"));
    }

    // A machine-wide file that is there but cannot be read may hold a
    // password: it locks, it does not open.
    void unreadableMachineFileLocks_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("value of another type") << QStringLiteral("type");
        QTest::newRow("file too large to read") << QStringLiteral("size");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
    }
    void unreadableMachineFileLocks()
    {
        QFETCH(QString, damage);
        const QString path = machineFile();
        QDir().mkpath(QFileInfo(path).path());
        // The three kinds of damage: AP stored as a string rather than binary data, a file of more
        // than 2 MiB, or a folder where the file should be.
        if (damage == QLatin1String("type"))
            QVERIFY(TestFiles::write(path, "AP=str:pw\n"));
        else if (damage == QLatin1String("size"))
            QVERIFY(TestFiles::write(path, "# " + QByteArray(2 * 1024 * 1024, 'x') + "\n"));
        else
            QVERIFY(QDir().mkpath(path));
        auto lock = makeLock();
        QVERIFY(lock->isLocked());
        QVERIFY(!check(*lock, QString()));
        QVERIFY(!check(*lock, QStringLiteral("pw")));
        // The folder is removed here because init's QFile::remove cannot delete a folder, and the
        // next test would otherwise start with it in place.
        if (damage == QLatin1String("folder"))
            QDir(path).removeRecursively();
    }

    // An ordinary user cannot write the machine-wide file: the warning, the new
    // password for this run, and the stored one for the next.
    void unwritableMachineRootKeepsNewPasswordForTheRun()
    {
        auto lock = makeLock();
        setFirstPassword(*lock, QStringLiteral("stored"));
        const QByteArray stored = storedAP();
        const QString dir = QFileInfo(machineFile()).path();
        // The folder becomes read-only for its owner. Root ignores file permissions, so when
        // running as root the test switches to another effective user id for the press.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool root = geteuid() == 0;
        if (root)
            QVERIFY(seteuid(65534) == 0);
        dialogs.presses
            = {{QStringLiteral("stored"), QStringLiteral("run only"), QStringLiteral("run only")}};
        lock->AdminPassword1Click();
        if (root)
            QVERIFY(seteuid(0) == 0);
        // Permissions and user id are restored before the comparisons, so a failing comparison
        // does not leave the folder unwritable.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // The store's own write warning comes first, then the lock's message.
        QCOMPARE(prompt.texts(), (QStringList{"Failed on write BinaryData:\\AP", notAdministrator}));
        QVERIFY(check(*lock, QStringLiteral("run only")));
        QVERIFY(!check(*lock, QStringLiteral("stored")));
        QCOMPARE(storedAP(), stored);
        // A new lock reads the stored password, since the run-only one was never written.
        QVERIFY(check(*makeLock(), QStringLiteral("stored")));
    }

    // Without a folder at all (its path runs through a file) the same holds, even for root.
    void impossibleMachineFolder()
    {
        // A plain file used as a path component, so no folder under it can ever be created,
        // whatever the user's rights.
        const QString file = QDir::temp().filePath(QStringLiteral("not-a-folder"));
        QVERIFY(TestFiles::write(file, "x"));
        SettingsFolders folders = SettingsFolders::fromEnvironment();
        folders.machine = file + QStringLiteral("/Ornwick/Tarnex/7.0");
        store = std::make_unique<SettingsStore>(
            folders, *log, [this](const QString &text) { prompt.warning(text); });
        auto lock = makeLock();
        dialogs.presses = {{QString(), QStringLiteral("p"), QStringLiteral("p")}};
        lock->AdminPassword1Click();
        // Only the last text is checked, since the store's warnings come before it.
        QCOMPARE(prompt.texts().last(), notAdministrator);
        QVERIFY(lock->isLocked());
        QVERIFY(check(*lock, QStringLiteral("p")));
        // Nothing was stored, so the next start has no lock.
        QVERIFY(!makeLock()->isLocked());
    }

    // Reads and writes go back to the per-user settings afterwards.
    void userRootAfterwards()
    {
        auto lock = makeLock();
        QCOMPARE(store->root(), SettingsStore::Root::User);
        setFirstPassword(*lock, QStringLiteral("p"));
        QCOMPARE(store->root(), SettingsStore::Root::User);
        store->setRoot(SettingsStore::Root::User);
        // Reading AP under the User root gives nothing, because the password went only to the
        // machine-wide file.
        QCOMPARE(store->read(Setting::AP), QByteArray());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(AdminLockTest)
#include "admin_lock.moc"
