/*
 * Runs the settings store in real separate processes that share one settings file. main() either
 * acts as a child role (writer or churner) chosen by its arguments, or runs the Qt test object,
 * whose start() launches this same executable again with such an argument. One test runs two
 * writers at once with different key prefixes and reads every key back through the parent's own
 * store. The other repeatedly kills a child part-way through rewriting a large value and checks
 * that the file still reads back one whole value. Every instance builds its folders with
 * SettingsFolders::fromEnvironment(), so parent and children reach the same file through the same
 * environment.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsDocument.h"
#include "base/settings/SettingsStore.h"

// Real processes writing the settings file: this executable started again with
// a role argument is the second instance.
namespace {

// Length of the churned value; the parent checks that the value it reads has exactly this size, so
// a cut-short write shows up as a size mismatch.
constexpr int bigSize = 200000;

// One process's settings stack. The store's warning callback feeds the recording prompt, so any
// store failure appears in prompt.shown(). prompt is declared before store, so it already exists
// when the lambda captured by store can run.
struct Instance {
    TLog log{QString()};
    RecordingPrompt prompt;
    SettingsStore store{
        SettingsFolders::fromEnvironment(), log, [this](const QString &text) { prompt.warning(text); }};
};

// --writer <prefix> <count>: writes <prefix>0 .. <prefix><count-1>.
int runWriter(const QString &prefix, int count)
{
    Instance instance;
    for (int i = 0; i < count; ++i)
        instance.store.WriteSettingInteger({}, prefix + QString::number(i), i * 7);
    // Exits with 1 if any warning was shown, so the parent's exitCode comparison also catches
    // store failures inside the child.
    return instance.prompt.shown().isEmpty() ? 0 : 1;
}

// --churn: rewrites a large value, alternately all 'A' and all 'B', until killed.
int runChurn()
{
    Instance instance;
    for (quint64 n = 0;; ++n) {
        // n % 2 picks the letter: n = 0 gives all 'A', n = 1 gives all 'B', and so on. The loop
        // has no exit; only the SIGKILL from the parent ends it.
        instance.store.WriteSettingString({}, QStringLiteral("Big"), QString(bigSize, n % 2 ? 'B' : 'A'));
        // "ready" is written only after the first complete write, so when the parent's
        // waitForReadyRead returns, Big is already stored, even in round 0, where it did not exist
        // before.
        if (n == 0) {
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write("ready\n");
        }
    }
}

} // namespace

class SettingsProcessesTest : public QObject {
    Q_OBJECT

    Instance self;

    // The child is parented to the test object. Its stderr is forwarded to the test's stderr, and
    // its stdout stays readable, which is where the churner's "ready" arrives.
    QProcess *start(const QStringList &args)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), args);
        return process;
    }

private slots:
    void twoWritersAtOnceLoseNothing()
    {
        constexpr int count = 150;
        QProcess *a = start({QStringLiteral("--writer"), QStringLiteral("First"), QString::number(count)});
        QProcess *b = start({QStringLiteral("--writer"), QStringLiteral("Second"), QString::number(count)});
        QVERIFY(a->waitForFinished(120000));
        QVERIFY(b->waitForFinished(120000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        // Reads come from the parent's store after both children have finished. The default of -1
        // can never equal i * 7, so a lost key fails the comparison.
        for (int i = 0; i < count; ++i) {
            QCOMPARE(self.store.ReadSettingInteger({}, QStringLiteral("First%1").arg(i), -1), i * 7);
            QCOMPARE(self.store.ReadSettingInteger({}, QStringLiteral("Second%1").arg(i), -1), i * 7);
        }
        QVERIFY(self.prompt.shown().isEmpty());
    }

    // A writer killed at any moment leaves the old or the new file, whole; its
    // lock does not block the next writer.
    void killMidWriteLeavesAWholeFile()
    {
        self.store.WriteSettingString({}, QStringLiteral("Keep"), QStringLiteral("kept"));
        for (int round = 0; round < 25; ++round) {
            QProcess *churn = start({QStringLiteral("--churn")});
            QVERIFY(churn->waitForReadyRead(60000));
            // A random delay of 1 to 59 ms (the upper bound is exclusive) varies the moment of the
            // kill within a rewrite.
            QTest::qWait(QRandomGenerator::global()->bounded(1, 60));
            ::kill(pid_t(churn->processId()), SIGKILL);
            QVERIFY(churn->waitForFinished(60000));
            delete churn;

            const QString big = self.store.ReadSettingString({}, QStringLiteral("Big"), QString());
            QCOMPARE(big.size(), bigSize);
            // Only an all-'A' or an all-'B' value passes; any mix of the two would mean two writes
            // were interleaved in the file.
            QVERIFY(big == QString(bigSize, 'A') || big == QString(bigSize, 'B'));
            QCOMPARE(
                self.store.ReadSettingString({}, QStringLiteral("Keep"), QString()), QStringLiteral("kept"));
            // A parent write after each kill that succeeds and reads back shows that the dead
            // child's lock does not block later writers.
            self.store.WriteSettingInteger({}, QStringLiteral("Round"), round);
            QCOMPARE(self.store.ReadSettingInteger({}, QStringLiteral("Round"), -1), round);
            // On failure, the recorded warning texts are printed.
            QVERIFY2(self.prompt.shown().isEmpty(), qPrintable(self.prompt.texts().join('\n')));
        }
    }
};

// Argument counts include the program name: "--writer prefix count" makes four arguments. Any
// other command line runs the tests, with the original argv passed on so that QTest options still
// work.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--writer"))
        return runWriter(args[2], args[3].toInt());
    if (args.size() == 2 && args[1] == QLatin1String("--churn"))
        return runChurn();
    SettingsProcessesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "settings_processes.moc"
