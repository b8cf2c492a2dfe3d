// The command line's history, browsed with Up and Down.
#include "cmdline/CommandHistory.h"

#include <QtTest>

class CmdlineHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // Keys: U up, D down, and any other text is entered. shown: what the
    // edit holds after each key ("=" when Up leaves it as it was).
    void browsing_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("up with no history") << QStringList{"U", "D"} << QStringList{"=", ""};
        QTest::newRow("up past the oldest stays")
            << QStringList{"one", "two", "U", "U", "U"} << QStringList{"two", "one", "one"};
        QTest::newRow("down past the newest empties")
            << QStringList{"one", "two", "U", "U", "D", "D", "D"} << QStringList{"two", "one", "two", "", ""};
        QTest::newRow("entering starts afresh, duplicates kept")
            << QStringList{"a", "b", "U", "U", "a", "U", "U", "U"} << QStringList{"b", "a", "a", "b", "a"};
        QTest::newRow("empty line not kept") << QStringList{"one", "", "U", "U"} << QStringList{"one", "one"};
    }
    void browsing()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, shown);
        CommandHistory history;
        QStringList got;
        for (const QString &key : keys) {
            if (key == u"U")
                got << history.up().value_or(QStringLiteral("="));
            else if (key == u"D")
                got << history.down();
            else
                history.enter(key);
        }
        QCOMPARE(got, shown);
    }
};

QTEST_GUILESS_MAIN(CmdlineHistoryTest)
#include "cmdline_history.moc"
