// The command-line interpreter without a window: typed lines, nesting,
// waits resumed through the line's trigger chains, the case table, aliases.
#include "support/RecordingCommandHost.h"

#include "base/RecordingPrompt.h"
#include "cmdline/AliasList.h"
#include "cmdline/TCmdlist.h"
#include "comms/line/Comport.h"

#include <QDate>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Bundles the port, recording host, recording prompt and alias list with the TCmdlist built from
// them; members are built in declaration order, so all four exist before list is constructed.
struct Interpreter {
    Comport port;
    RecordingCommandHost host;
    RecordingPrompt prompt;
    AliasList aliases;
    TCmdlist list{port, host, prompt, aliases};

    // Each string is one alias line: a name, a blank, and the text that name stands for.
    explicit Interpreter(const QStringList &aliasLines = {}) { aliases.setLines(aliasLines); }
};

QString today()
{
    // The expected /DATE text: two-digit month, two-digit day and four-digit year, joined by
    // slashes.
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
}

// The notice for /PRINT with any word other than the exact "Window" or "Buffer"; it goes to the
// host's notices, not to the prompt.
const QString printMessage = QStringLiteral("Print param must be either \"Window\" or \"Buffer\"");

} // namespace

class CmdlineInterpreterTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the typed line and what one DoCommandLine call should leave: text sent,
    // notices, requests, and the prompt's warnings.
    void typedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("warnings");
        const QStringList none;
        QTest::newRow("nested date") << "/SAY Today is /DATE" << QStringList{"Today is " + today()} << none
                                     << none << none;
        QTest::newRow("lower-case command") << "/date" << QStringList{today()} << none << none << none;
        QTest::newRow("plain line exactly")
            << "Hello  world" << QStringList{"Hello  world"} << none << none << none;
        QTest::newRow("text with a command")
            << "Hello /DATE" << QStringList{"Hello " + today()} << none << none << none;
        // A quoted word keeps its inner blanks, while separate words are rejoined with one blank.
        QTest::newRow("quoted words keep blanks")
            << "/SAY \"a  b\" c" << QStringList{"a  b c"} << none << none << none;
        QTest::newRow("blanks between words") << "/SAY a   b" << QStringList{"a b"} << none << none << none;
        // The nested /SAY takes "b c" and its result becomes part of the outer /SAY, so only one
        // line is sent.
        QTest::newRow("nested say takes the rest")
            << "/SAY a /SAY b c" << QStringList{"a b c"} << none << none << none;
        QTest::newRow("disp quoted") << "/DISP \"two words\"" << none << QStringList{"two words"} << none
                                     << none;
        // Without quotes /DISP takes only its first word and the rest is dropped.
        QTest::newRow("disp unquoted") << "/DISP two words" << none << QStringList{"two"} << none << none;
        QTest::newRow("disp alone") << "/DISP" << none << QStringList{""} << none << none;
        QTest::newRow("print window")
            << "/PRINT Window" << none << none << QStringList{"print window"} << none;
        QTest::newRow("print buffer")
            << "/print Buffer" << none << none << QStringList{"print buffer"} << none;
        // The command name matches without case, but its parameter must match exactly, so "window"
        // gives the notice.
        QTest::newRow("print lower case")
            << "/PRINT window" << none << QStringList{printMessage} << none << none;
        // /DIAL with no name makes no request and no warning.
        QTest::newRow("dial alone") << "/DIAL" << none << none << none << none;
        QTest::newRow("dial quoted name")
            << "/DIAL \"Home BBS\"" << none << none << QStringList{"dial Home BBS"} << none;
        // The nested /QUIT runs while the line is read, before /HANG.
        QTest::newRow("nested runs first")
            << "/HANG /QUIT" << none << none << QStringList{"close", "hang"} << none;
        // The nested /PRINT has no word to read, so it gives its notice and leaves an empty word,
        // and /SAY sends "got " with its trailing blank.
        QTest::newRow("nested with missing word reads it empty")
            << "/SAY got /PRINT" << QStringList{"got "} << QStringList{printMessage} << none << none;
        // /END leaves nothing behind; each nested command adds one request, in the order they
        // appear on the line.
        QTest::newRow("the rest of the table")
            << "/END /HELP /CLEAR /ALIAS /CAPTURESCREEN s.txt" << none << none
            << QStringList{"help", "clear", "aliases", "capture s.txt"} << none;
        // An unknown word is neither sent nor warned about.
        QTest::newRow("unknown word") << "/NOSUCH thing" << none << none << none << none;
        // /WAITFOR needs both a text and a seconds word; with one it warns through the prompt and
        // sends nothing.
        QTest::newRow("too few words") << "/WAITFOR x" << none << none << none
                                       << QStringList{"Incorrent parameter list for command /WAITFOR"};
        // The warning repeats the command name as it was typed, mixed case included.
        QTest::newRow("name as typed") << "/addTrigger a b" << none << none << none
                                       << QStringList{"Incorrent parameter list for command /addTrigger"};
    }
    void typedLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, warnings);
        Interpreter cmd;
        cmd.list.DoCommandLine(line);
        QCOMPARE(cmd.host.sent, sent);
        QCOMPARE(cmd.host.notices, notices);
        QCOMPARE(cmd.host.requests, requests);
        QCOMPARE(cmd.prompt.texts(), warnings);
        // Every row finishes within the call, with no wait left suspending the list.
        QCOMPARE(cmd.list.state(), TCmdlist::State::Idle);
    }

    void timeIsTwentyFourHour()
    {
        Interpreter cmd;
        cmd.list.DoCommandLine(QStringLiteral("Hello /TIME"));
        QCOMPARE(cmd.host.sent.size(), 1);
        // The hour runs from 00 to 23 and the parts are joined by slashes; on failure the sent
        // text is printed.
        QVERIFY2(QRegularExpression(QStringLiteral("^Hello ([01]\\d|2[0-3])/[0-5]\\d/[0-5]\\d$"))
                     .match(cmd.host.sent[0])
                     .hasMatch(),
            qPrintable(cmd.host.sent[0]));
    }

    // Output goes out only while the line is open; a plain line is always handed on.
    void closedLine()
    {
        Interpreter cmd;
        // With the line closed, the /SAY output is dropped, but the plain line still reaches the
        // host.
        cmd.host.open = false;
        cmd.list.DoCommandLine(QStringLiteral("/SAY hi"));
        cmd.list.DoCommandLine(QStringLiteral("plain"));
        QCOMPARE(cmd.host.sent, QStringList{"plain"});
    }

    void waitTicks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("text");
        // The expected ticks fit seconds times 18.2 rounded down: 5 gives 91, 3 gives 54.6 and so
        // 54, 10 gives 182, 1 gives 18.
        QTest::newRow("wait 5") << "/WAIT 5" << qint64(91) << "";
        // A word that is not a number reads as 0 ticks, yet the list still suspends on a wait.
        QTest::newRow("wait not a number") << "/WAIT x" << qint64(0) << "";
        QTest::newRow("wait 3 truncates") << "/WAIT 3" << qint64(54) << "";
        // The first word is the text to wait for and the second is the number of seconds.
        QTest::newRow("waitfor 10") << "/WAITFOR login: 10" << qint64(182) << "login:";
        QTest::newRow("waitfor quoted text") << "/WAITFOR \"Press any\" 1" << qint64(18) << "Press any";
    }
    void waitTicks()
    {
        QFETCH(QString, line);
        QFETCH(qint64, ticks);
        QFETCH(QString, text);
        Interpreter cmd;
        cmd.list.DoCommandLine(line);
        // The line suspends instead of finishing and records exactly one wait.
        QCOMPARE(cmd.list.state(), TCmdlist::State::Suspended);
        QCOMPARE(cmd.list.waits().size(), std::size_t(1));
        const TCmdlist::Wait wait = cmd.list.waits().front();
        // Every wait has a timer handle; the last check ties having a data handle to there being
        // text to wait for.
        QVERIFY(wait.timer > 0);
        QCOMPARE(wait.ticks, ticks);
        QCOMPARE(wait.text, text);
        QCOMPARE(wait.data > 0, !text.isEmpty());
    }

    // An alias holds the commands behind the wait until its text or its time comes.
    void waitforHoldsTheRest_data()
    {
        // The three ways the suspended alias can go on: its text arrives, its timer fires, or a
        // new line is typed before either.
        QTest::addColumn<QString>("resume");
        QTest::newRow("text arrived") << "data";
        QTest::newRow("time ran out") << "timer";
        QTest::newRow("line typed meanwhile") << "typed";
    }
    void waitforHoldsTheRest()
    {
        QFETCH(QString, resume);
        // Two lines under one name: the wait, then the /SAY that must stay held behind it.
        Interpreter cmd({"/LOGON /WAITFOR login: 10", "/LOGON /SAY guest"});
        cmd.list.DoCommandLine(QStringLiteral("/LOGON"));
        QCOMPARE(cmd.host.sent, QStringList());
        // Only the held /SAY guest is pending behind the wait.
        QCOMPARE(cmd.list.pendingCount(), 1);
        const TCmdlist::Wait wait = cmd.list.waits().front();
        auto &events = cmd.port.events();
        // A handle that is not the list's goes on to the later stages.
        QVERIFY(!events.dataTrigger.dispatch(wait.data + 100));
        QCOMPARE(cmd.host.sent, QStringList());

        if (resume == u"data") {
            QVERIFY(events.dataTrigger.dispatch(wait.data));
        } else if (resume == u"timer") {
            QVERIFY(events.timerTrigger.dispatch(wait.timer));
        } else {
            // A typed line first runs the held /SAY guest and then its own command, so the earlier
            // work goes out first.
            cmd.list.DoCommandLine(QStringLiteral("/SAY now"));
            QCOMPARE(cmd.host.sent, (QStringList{"guest", "now"}));
            // The wait still fires later and finds nothing left to resume.
            QVERIFY(events.timerTrigger.dispatch(wait.timer));
            QCOMPARE(cmd.host.sent, (QStringList{"guest", "now"}));
            return;
        }
        QCOMPARE(cmd.host.sent, QStringList{"guest"});
        // Whichever trigger resumed it, the list ends idle with no waits left.
        QCOMPARE(cmd.list.state(), TCmdlist::State::Idle);
        QVERIFY(cmd.list.waits().empty());
    }

    void realTimerResumes()
    {
        // A zero-second wait on the port's real timer; QTRY_COMPARE runs the event loop until the
        // held /SAY is sent.
        Interpreter cmd({"/GO /WAIT 0", "/GO /SAY done"});
        cmd.list.DoCommandLine(QStringLiteral("/GO"));
        QCOMPARE(cmd.host.sent, QStringList());
        QTRY_COMPARE(cmd.host.sent, QStringList{"done"});
        QVERIFY(cmd.list.waits().empty());
    }

    // The parameter message drops every pending command, those of earlier lines too.
    void parameterErrorDiscardsPending()
    {
        Interpreter cmd({"/LOGON /WAITFOR login: 10", "/LOGON /SAY guest"});
        cmd.list.DoCommandLine(QStringLiteral("/LOGON"));
        const TCmdlist::Wait wait = cmd.list.waits().front();
        // The faulty /WAITFOR warns and also clears the /SAY left pending by /LOGON.
        cmd.list.DoCommandLine(QStringLiteral("/WAITFOR x"));
        QCOMPARE(cmd.prompt.texts(), QStringList{"Incorrent parameter list for command /WAITFOR"});
        QCOMPARE(cmd.list.pendingCount(), 0);
        // The old data handle now finds nothing to resume, so nothing is sent.
        cmd.port.events().dataTrigger.dispatch(wait.data);
        QCOMPARE(cmd.host.sent, QStringList());
    }

    void caseTable_data()
    {
        // Each row adds two entries under one key, then /CASEEND checks them against the last
        // trigger data.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("matches");
        // The range is compared with the number left after the colour sequence: 3 lies within
        // 1..5.
        QTest::newRow("range after colour sequence") << "1..5"
                                                     << "\x1b[1;32m3" << true;
        QTest::newRow("outside range") << "1..5"
                                       << "7" << false;
        QTest::newRow("range of captured number") << "40..50"
                                                  << "42" << true;
        // Bounds and data that are not numbers all read as 0, and 0 lies within 0..0.
        QTest::newRow("not numbers count as 0") << "x..y"
                                                << "none" << true;
        QTest::newRow("exact value") << "abc"
                                     << "abc" << true;
        // A plain key must equal the data exactly, case included.
        QTest::newRow("value case counts") << "abc"
                                           << "ABC" << false;
    }
    void caseTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, data);
        QFETCH(bool, matches);
        Interpreter cmd;
        cmd.list.setLastTriggerData(data);
        // The quotes make "/SAY hit" a single command for the first entry; the second entry's
        // command is the word "plain".
        cmd.list.DoCommandLine(QStringLiteral("/CASE %1 \"/SAY hit\"").arg(key));
        cmd.list.DoCommandLine(QStringLiteral("/CASE %1 plain").arg(key));
        // /CASE only adds entries; nothing runs before /CASEEND.
        QCOMPARE(cmd.list.caseTable().size(), std::size_t(2));
        cmd.list.DoCommandLine(QStringLiteral("/CASEEND"));
        // Only the first match runs, and the table is emptied either way.
        QCOMPARE(cmd.host.sent, matches ? QStringList{"hit"} : QStringList());
        QVERIFY(cmd.list.caseTable().empty());
    }

    // The nested /CASEEND runs while the line is read, before its /CASE adds the entry.
    void caseAndCaseEndOnOneLine()
    {
        Interpreter cmd;
        cmd.list.setLastTriggerData(QStringLiteral("3"));
        // The nested /CASEEND runs against a table that is still empty, then /CASE adds its entry,
        // so nothing is sent until the next /CASEEND.
        cmd.list.DoCommandLine(QStringLiteral("/CASE 1..5 \"/SAY hit\" /CASEEND"));
        QCOMPARE(cmd.host.sent, QStringList());
        QCOMPARE(cmd.list.caseTable().size(), std::size_t(1));
        cmd.list.DoCommandLine(QStringLiteral("/CASEEND"));
        QCOMPARE(cmd.host.sent, QStringList{"hit"});
    }

    void aliases_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("notice");
        // A1 to A15 each expand to the next alias and A16 sends the text: sixteen levels deep.
        QStringList chain16;
        for (int level = 1; level < 16; ++level)
            chain16 << QStringLiteral("/A%1 /A%2").arg(level).arg(level + 1);
        chain16 << QStringLiteral("/A16 /SAY deep");
        QStringList chain17 = chain16;
        // One more level, A17, goes past the depth the list allows, and the notice names /A17.
        chain17.last() = QStringLiteral("/A16 /A17");
        chain17 << QStringLiteral("/A17 /SAY deep");
        // Four lines per alias, five levels: 341 expansions.
        QStringList fanOut;
        for (int level = 1; level <= 5; ++level)
            for (int copy = 0; copy < 4; ++copy)
                fanOut << QStringLiteral("/F%1 /F%2").arg(level).arg(level + 1);
        fanOut << QStringLiteral("/F6 /SAY leaf");

        // Lookup ignores case; "/OTHER" is a different name and "nospace" has no text, so only
        // first and second are sent.
        QTest::newRow("two lines of one name, any case")
            << QStringList{"/GO first", "/go /SAY second", "/OTHER no", "nospace"} << "/go"
            << QStringList{"first", "second"} << "";
        QTest::newRow("sixteen levels") << chain16 << "/A1" << QStringList{"deep"} << "";
        QTest::newRow("seventeen levels") << chain17 << "/A1" << QStringList() << "/A17";
        // Once expansion stops, nothing from it is sent, not even the text of the "/SAY x" line.
        QTest::newRow("alias naming itself")
            << QStringList{"/LOOP /SAY x", "/LOOP /LOOP"} << "/loop" << QStringList() << "/LOOP";
        // The fan-out stops on the count of expansions, so the notice's name is checked only as
        // far as "/F".
        QTest::newRow("too many expansions") << fanOut << "/F1" << QStringList() << "/F";
    }
    void aliases()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(QString, notice);
        Interpreter cmd(lines);
        cmd.list.DoCommandLine(typed);
        QCOMPARE(cmd.host.sent, sent);
        if (notice.isEmpty()) {
            QCOMPARE(cmd.host.notices, QStringList());
        } else {
            QCOMPARE(cmd.host.notices.size(), 1);
            // Only the start of the notice is fixed: "Alias " and then the name where expansion
            // stopped.
            QVERIFY2(cmd.host.notices[0].startsWith(QStringLiteral("Alias ") + notice),
                qPrintable(cmd.host.notices[0]));
        }
        // Whatever the outcome, no command is left pending.
        QCOMPARE(cmd.list.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(CmdlineInterpreterTest)
#include "cmdline_interpreter.moc"
