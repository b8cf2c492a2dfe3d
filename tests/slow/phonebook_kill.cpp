/*
 * Checks that phonebook updates survive a writer being killed at random: the test fills the book
 * with 60 kept entries and one burst entry, then, 25 times, starts this same executable with
 * --burst, waits for its "ready" line, sleeps a random 1 to 79 ms and kills it with SIGKILL. After
 * each kill it reopens the book and checks that all 61 names exist, that the burst entry matches
 * whichever step name is present, that a kept entry is intact, and that a new update still works.
 * Store warnings from every open are collected and must stay empty.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>

#include "sessions/PhonebookEntry.h"
#include "sessions/store/RecordStore.h"

// A process renaming and rewriting a phonebook entry in a burst is killed at
// random moments; the file must always hold the entry before or after one
// whole operation. This executable started with --burst is that process.
namespace {

QString bookPath()
{
    // Test and burst process share this path in the system temp folder.
    return QDir::temp().filePath(QStringLiteral("Phone.dat"));
}

std::unique_ptr<RecordStore> openBook()
{
    return std::make_unique<RecordStore>(bookPath(), PhonebookEntry::fields(), PhonebookEntry::keyField());
}

// Even steps are named "Burst" and dial A's, odd ones "Burst2" and dial B's.
PhonebookEntry step(int n)
{
    // The 40-character phone and 80-character script make each rewrite change a sizeable record.
    PhonebookEntry entry = PhonebookEntry::newEntry();
    entry.set(PhoneField::Name, n % 2 ? QStringLiteral("Burst2") : QStringLiteral("Burst"));
    entry.set(PhoneField::Phone, QString(40, n % 2 ? 'B' : 'A'));
    entry.set(PhoneField::Script, QString(80, n % 2 ? 'b' : 'a'));
    return entry;
}

int runBurst()
{
    auto book = openBook();
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    // Resumes from the name left by the last round: if "Burst2" exists, n starts at 2, so the
    // first update renames "Burst2" to "Burst".
    const int first = book->exists(QStringLiteral("Burst2")) ? 2 : 1;
    for (int n = first;; ++n) {
        // Each update renames step n-1's entry to step n's name and rewrites it, alternating the
        // two names.
        book->update(step(n - 1).get(PhoneField::Name), step(n));
        // "ready" is printed only after one update completes, so the parent kills a process that
        // is past its first write.
        if (n == first) {
            out.write("ready\n");
            out.flush();
        }
    }
}

} // namespace

class PhonebookKillTest : public QObject {
    Q_OBJECT
private slots:
    void killDuringUpdatesLeavesWholeRecords()
    {
        QStringList warnings;
        auto book = openBook();
        book->setWarningHandler([&](const QString &text) { warnings << text; });
        // 60 kept entries plus the burst entry make the 61 names checked after each kill.
        for (int i = 0; i < 60; ++i) {
            PhonebookEntry keep = PhonebookEntry::newEntry();
            keep.set(PhoneField::Name, QStringLiteral("Keep%1").arg(i));
            keep.set(PhoneField::Phone, QString::number(i));
            book->add(keep);
        }
        book->add(step(0));

        for (int round = 0; round < 25; ++round) {
            QProcess burst;
            burst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            burst.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--burst")});
            QVERIFY(burst.waitForReadyRead(60000));
            // bounded's upper limit is exclusive, so the wait is 1 to 79 ms.
            QTest::qWait(QRandomGenerator::global()->bounded(1, 80));
            ::kill(pid_t(burst.processId()), SIGKILL);
            QVERIFY(burst.waitForFinished(60000));

            auto after = openBook();
            after->setWarningHandler([&](const QString &text) { warnings << text; });
            const QStringList names = after->names();
            QCOMPARE(names.size(), 61);
            // The name present tells which step the book holds, so either surviving state passes.
            const int parity = names.contains(QStringLiteral("Burst2")) ? 1 : 0;
            QVERIFY(names.contains(parity ? QStringLiteral("Burst2") : QStringLiteral("Burst")));
            // The entry must equal its whole step, not a mix of the two.
            QVERIFY(after->read(step(parity).get(PhoneField::Name)) == step(parity));
            QCOMPARE(PhonebookEntry(after->read(QStringLiteral("Keep59"))).get(PhoneField::Phone),
                QStringLiteral("59"));
            // The next writer is not blocked by the killed one.
            after->update(step(parity).get(PhoneField::Name), step(parity + 1));
            QVERIFY(after->exists(step(parity + 1).get(PhoneField::Name)));
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same binary is the burst child when started with --burst; runBurst never returns, and
    // the process ends only when it is killed.
    if (app.arguments().value(1) == QLatin1String("--burst"))
        return runBurst();
    PhonebookKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "phonebook_kill.moc"
