// Named triggers and command-line waits on a real line: the near end of a
// socat pseudo-terminal pair runs the interpreter, the test plays the host
// on the far end.
#include "support/LineReader.h"
#include "support/PtyLine.h"
#include "support/RecordingCommandHost.h"

#include "base/RecordingPrompt.h"
#include "cmdline/AliasList.h"
#include "cmdline/TCmdlist.h"
#include "comms/line/DataPacket.h"

#include <QtTest>

namespace {

// Holds one pty line and a fresh interpreter. list and terminal are built from the members above
// them and are declared last, so they are destroyed first.
struct Session {
    PtyLine line;
    RecordingCommandHost host;
    RecordingPrompt prompt;
    AliasList aliases;
    std::unique_ptr<TCmdlist> list;
    std::unique_ptr<LineReader> terminal;

    // Returns false if the pty pair cannot start. The alias lines are loaded before the
    // interpreter is built, so commands typed later can name them.
    bool start(const QStringList &aliasLines = {})
    {
        if (!line.start())
            return false;
        host.port = &line.port;
        aliases.setLines(aliasLines);
        list = std::make_unique<TCmdlist>(line.port, host, prompt, aliases);
        // LineReader records what the near port receives; tests read it back as terminal->got.
        terminal = std::make_unique<LineReader>(line.port);
        return true;
    }
    // The text runs through DoCommandLine, just as a line typed at the command line would.
    void type(const QString &text) { list->DoCommandLine(text); }
    // The host's output, written in pieces with a pause between them.
    void hostWrites(const QList<QByteArray> &pieces)
    {
        for (const QByteArray &piece : pieces) {
            line.far.write(piece);
            line.far.flush();
            // The 30 ms pause makes each piece arrive as its own read, so triggers must match
            // across the split points.
            QTest::qWait(30);
        }
    }
    // What reached the host, once the line has been quiet for a moment.
    QByteArray answered()
    {
        // After 150 ms of quiet, the far-end buffer is taken and left empty, so each call returns
        // only what arrived since the previous one.
        QTest::qWait(150);
        return std::exchange(line.atFar, {});
    }
};

} // namespace

class CmdlineTriggersTest : public QObject {
    Q_OBJECT

private slots:
    // The /LOGON alias waits for "login:" and then says guest; the pw trigger answers the password
    // prompt on its own.
    void logonBanner()
    {
        Session s;
        QVERIFY(s.start({"/LOGON /WAITFOR login: 10", "/LOGON /SAY guest"}));
        s.type(QStringLiteral("/ADDTRIGGER pw Password : \"my secret\""));
        QCOMPARE(s.host.notices, QStringList{"Added Trigger"});
        s.type(QStringLiteral("/LOGON"));
        // The alias stays Suspended while its WAITFOR waits for text from the host.
        QCOMPARE(s.list->state(), TCmdlist::State::Suspended);

        // "login:" arrives split over two writes and in mixed case, yet it still ends the wait.
        s.hostWrites({"Welcome to the Board\r\n", "LoG", "In: "});
        QTRY_COMPARE(s.line.atFar, QByteArray("guest\r"));
        // The interpreter returns to Idle once the alias has run its last line.
        QCOMPARE(s.list->state(), TCmdlist::State::Idle);
        s.line.atFar.clear();
        // The match holds even though the host's text differs in case and has "(8 characters)"
        // between the word and the colon.
        s.hostWrites({"pASS", "word (8 characters)", ": "});
        QTRY_COMPARE(s.line.atFar, QByteArray("my secret\r"));
        s.line.atFar.clear();
        // Every time the prompt comes again.
        s.hostWrites({"Bad password, PASSWORD:"});
        QCOMPARE(s.answered(), QByteArray("my secret\r"));
        // The matched text is still shown on the terminal; its last 23 bytes are exactly the
        // host's line.
        QCOMPARE(s.terminal->got.right(23), QByteArray("Bad password, PASSWORD:"));
    }

    // The captured text feeds the case table of an alias the trigger names.
    void capturedValueBranches()
    {
        // For the value 42, the first case (40..50) answers "in range". 77 falls only in 0..100
        // and answers "wide".
        Session s;
        QVERIFY(s.start({"/CHECK /CASE 40..50 \"/SAY in range\"", "/CHECK /CASE 0..100 \"/SAY wide\"",
            "/CHECK /CASEEND"}));
        // The num trigger captures the text between "(" and ")", then runs the /CHECK alias with
        // it.
        s.type(QStringLiteral("/ADDTRIGGER num ( ) /CHECK"));
        s.hostWrites({"temperature (4", "2) now\r\n"});
        QTRY_COMPARE(s.line.atFar, QByteArray("in range\r"));
        s.line.atFar.clear();
        // "42" is assembled from "(4" and "2)", which arrived in separate writes.
        QCOMPARE(s.list->lastTriggerData(), QStringLiteral("42"));
        // The captured value is wrapped in escape sequences, and the answer shows that 77 still
        // selects the 0..100 case.
        s.hostWrites({"(\x1b[1;31m77\x1b[0m)"});
        QCOMPARE(s.answered(), QByteArray("wide\r"));
    }

    void enableDisableRemove()
    {
        Session s;
        QVERIFY(s.start());
        // Each trigger matches its own name followed by ".", and answers "answer-" plus that name.
        for (const char *name : {"one", "two", "three"})
            s.type(QStringLiteral("/ADDTRIGGER %1 %1 . answer-%1").arg(QLatin1String(name)));
        const QByteArray all = "one. two. three.";
        s.hostWrites({all});
        // Answers go out in the order the names appear in the host's text.
        QCOMPARE(s.answered(), QByteArray("answer-one\ranswer-two\ranswer-three\r"));

        s.type(QStringLiteral("/REMOVETRIGGER one"));
        QCOMPARE(s.list->triggers().count(), 2);
        // After the removal, the remaining triggers' tags are renumbered from 0 without a gap.
        QCOMPARE(s.list->triggers().packetAt(0)->tag(), 0);
        QCOMPARE(s.list->triggers().packetAt(1)->tag(), 1);
        s.hostWrites({all});
        QCOMPARE(s.answered(), QByteArray("answer-two\ranswer-three\r"));

        s.type(QStringLiteral("/DISABLETRIGGER two"));
        s.hostWrites({all});
        QCOMPARE(s.answered(), QByteArray("answer-three\r"));
        s.type(QStringLiteral("/ENABLETRIGGER two"));
        s.hostWrites({all});
        QCOMPARE(s.answered(), QByteArray("answer-two\ranswer-three\r"));

        s.type(QStringLiteral("/REMOVEALL"));
        s.hostWrites({all});
        QCOMPARE(s.answered(), QByteArray());
        // mid(3) skips the three "Added Trigger" notices from the setup.
        QCOMPARE(s.host.notices.mid(3),
            (QStringList{"Trigger: one removed", "two Disabled", "two Enabled", "Trigger: two removed",
                "Trigger: three removed"}));
    }

    // What each command says, W: for a message box, N: for a terminal notice.
    void messages()
    {
        Session s;
        QVERIFY(s.start());
        // W: means prompt texts followed by any notices; N: means notices alone, joined with "|".
        // "allready" is compared exactly as the program spells it.
        const QList<std::pair<QString, QString>> steps{
            {"/ADDTRIGGER t1 a b c", "N:Added Trigger"},
            {"/ADDTRIGGER t1 x y z", "W:Trigger with that name allready exists"},
            {"/ADDTRIGGER T1 x y z", "W:Trigger name \"T1\" differs only in case from the trigger \"t1\""},
            {"/ADDTRIGGER 9lives x y z",
                "W:Trigger name \"9lives\" is not valid: it must start with a letter "
                "or underscore and hold only letters, digits and underscores"},
            {"/ADDTRIGGER _t_2 x y z", "N:Added Trigger"},
            {"/REMOVETRIGGER T1", "N:Trigger: T1 Does not exist"},
            {"/ENABLETRIGGER nope", "N:No trigger exists having name of nope"},
            {"/DISABLETRIGGER nope", "N:No trigger exists having name of nope"},
            {"/DISABLETRIGGER t1", "N:t1 Disabled"},
            {"/REMOVETRIGGER t1", "N:Trigger: t1 removed"},
        };
        for (const auto &[typed, expected] : steps) {
            s.host.notices.clear();
            s.prompt.clear();
            s.type(typed);
            const QString got = s.prompt.texts().isEmpty()
                ? QStringLiteral("N:") + s.host.notices.join(u'|')
                : QStringLiteral("W:") + s.prompt.texts().join(u'|') + s.host.notices.join(u'|');
            QCOMPARE(got, expected);
        }
        // Only _t_2 remains: t1 was removed, and every other add was refused.
        QCOMPARE(s.list->triggers().count(), 1);
    }

    void fiftyTriggers()
    {
        Session s;
        QVERIFY(s.start());
        QByteArray prompts;
        QByteArray expected;
        // Trigger ti runs from "qi=" to ";" and answers "ai". The host writes an upper-case Q, so
        // matching has to ignore case.
        for (int i = 0; i < 50; ++i) {
            s.type(QStringLiteral("/ADDTRIGGER t%1 q%1= ; a%1").arg(i));
            prompts += "noise Q" + QByteArray::number(i) + "=value;";
            expected += "a" + QByteArray::number(i) + "\r";
        }
        QCOMPARE(s.list->triggers().count(), 50);
        // The host text is cut in two writes near its middle.
        const qsizetype half = prompts.size() / 2 + 3;
        s.hostWrites({prompts.left(half), prompts.mid(half)});
        // The fifty answers must arrive in index order, each ending with a carriage return.
        QTRY_COMPARE(s.line.atFar, expected);
        // The last capture comes from t49's prompt, whose value is "value".
        QCOMPARE(s.list->lastTriggerData(), QStringLiteral("value"));
    }
};

QTEST_GUILESS_MAIN(CmdlineTriggersTest)
#include "cmdline_triggers.moc"
