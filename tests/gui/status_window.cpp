/*
 * Opens the Status window through the main window's action on an application whose port, terminal
 * and keyboard hold non-default values, then checks every caption's value and the Help request. A
 * second, data-driven test calls statusReport directly to check the names given to emulation and
 * parity numbers. The first test queues its checks on a zero-delay timer before triggering the
 * action, because the window is modal and the trigger returns only after it closes. The callback
 * collects caption and value pairs, and the list is compared once the trigger returns.
 */
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/Application.h"
#include "app/StatusReport.h"
#include "base/ui/StatusWindow.h"
#include "comms/ui/Terminal.h"
#include "support/RecordingHelp.h"
#include "terminal/KeyboardSettings.h"

// "&Status" on a configured port and terminal: every caption with the value
// it reads, and its Help button.
class StatusWindowTest : public QObject {
    Q_OBJECT

    static void pressHelp(QDialog *dialog)
    {
        // Clicks the Help button of the first QDialogButtonBox found under the dialog, which is
        // how the test reaches the help request recorded by RecordingHelp.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
    }

private slots:
    void captionsAndValues()
    {
        RecordingHelp help;
        // The recording help service is passed to the application, so Help presses are collected
        // in help.shown and compared at the end.
        Application application({.help = &help});
        Comport &port = application.port();
        port.setComNumber(3);
        port.setBaud(19200);
        port.setDataBits(7);
        port.setStopBits(2);
        port.setParity(2);
        port.setSoftwareFlow(SoftwareFlow::Transmit);
        // Two flags combined: the expected list shows Use RTS and Require CTS as True, and Use DTR
        // and Require DSR as False.
        port.setHardwareFlow(HardwareFlow::UseRts | HardwareFlow::RequireCts);
        port.setBufferFull(12000);
        port.setBufferResume(3000);
        Terminal *terminal = application.window().terminal();
        // Emulation number 5 is expected below as VT220, a value outside the 0 to 4 rows that
        // namedValues covers.
        application.terminalSession().termemu().setEmulation(5);
        // Rows first, then columns, as the expected Terminal Rows 30 and Terminal Columns 100
        // show.
        terminal->setPageSize(30, 100);
        terminal->setDoorway(true);
        application.terminalSession().keyEmu().setEmulation(QStringLiteral("VT100A"));
        application.terminalSession().keyEmu().setProcessAll(true);
        // mapF false and addLf true are expected as Map F Keys False and CR=CR+LF True, while
        // CR=LF+CR stays False.
        application.keyboard().settings().mapF = false;
        application.keyboard().settings().addLf = true;

        QList<QPair<QString, QString>> shown;
        // Queued before the trigger so it runs inside the modal window's event loop and ends that
        // loop with reject().
        QTimer::singleShot(0, this, [&] {
            auto *status = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
            QVERIFY(status);
            QCOMPARE(status->windowTitle(), QStringLiteral("Status"));
            for (const char *caption : {"Comport", "Baud", "Data bits", "Stop Bits", "Parity",
                     "Terminal Emulation", "Keyboard Emulation", "Terminal Rows", "Terminal Columns",
                     "Keyboard Process Extended", "Keyborad Process All", "Map F Keys", "CR=CR+LF",
                     "CR=LF+CR", "Doorway", "In Buffer", "Out Buff", "Software Flow Control", "Use DTR",
                     "Use RTS", "Require DSR", "Require CTS", "Buffer Full", "Buffer Resume"})
                shown << qMakePair(QString::fromLatin1(caption), status->value(QString::fromLatin1(caption)));
            // Help is pressed while the dialog is still open, so the request is recorded before
            // reject closes it.
            pressHelp(status);
            status->reject();
        });
        application.window().actions().window.status->trigger();

        // The order matters because the list comparison follows the order in which the loop read
        // the captions. In Buffer and Out Buff are never set above, so 16384 is the value shown
        // for an untouched port.
        const QList<QPair<QString, QString>> expected = {{"Comport", "3"}, {"Baud", "19200"},
            {"Data bits", "7"}, {"Stop Bits", "2"}, {"Parity", "Even"}, {"Terminal Emulation", "VT220"},
            {"Keyboard Emulation", "VT100A"}, {"Terminal Rows", "30"}, {"Terminal Columns", "100"},
            {"Keyboard Process Extended", "False"}, {"Keyborad Process All", "True"}, {"Map F Keys", "False"},
            {"CR=CR+LF", "True"}, {"CR=LF+CR", "False"}, {"Doorway", "True"}, {"In Buffer", "16384"},
            {"Out Buff", "16384"}, {"Software Flow Control", "Transmit"}, {"Use DTR", "False"},
            {"Use RTS", "True"}, {"Require DSR", "False"}, {"Require CTS", "True"}, {"Buffer Full", "12000"},
            {"Buffer Resume", "3000"}};
        QCOMPARE(shown, expected);
        // Exactly one help request, carrying the status window's context.
        QCOMPARE(help.shown, QList<int>{HelpService::statusWindow});
    }

    // Each emulation number and parity shows its name.
    void namedValues_data()
    {
        // One number drives both the emulation and the parity in each row.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("emulation");
        QTest::addColumn<QString>("parity");
        QTest::newRow("0") << 0 << "None"
                           << "None";
        QTest::newRow("1") << 1 << "ANSI"
                           << "Odd";
        QTest::newRow("2") << 2 << "VT52"
                           << "Even";
        QTest::newRow("3") << 3 << "VT100"
                           << "Mark";
        QTest::newRow("4") << 4 << "ANSIBBS"
                           << "Space";
    }
    void namedValues()
    {
        QFETCH(int, number);
        QFETCH(QString, emulation);
        QFETCH(QString, parity);
        // Stand-alone objects with no Application: a port, a session over it and a terminal over
        // the session are enough for statusReport.
        Comport port;
        port.setParity(number);
        TerminalSession session(port);
        Terminal terminal(session);
        session.termemu().setEmulation(number);
        // A default KeyboardSettings leaves no keyboard emulation chosen.
        const QList<StatusLine> lines = statusReport(port, terminal, KeyboardSettings());
        QVERIFY(lines.contains(StatusLine{QStringLiteral("Terminal Emulation"), emulation}));
        QVERIFY(lines.contains(StatusLine{QStringLiteral("Parity"), parity}));
        // No keyboard emulation chosen yet: an empty value, still a caption line.
        QVERIFY(lines.contains(StatusLine{QStringLiteral("Keyboard Emulation"), QString()}));
        StatusWindow window(lines);
        // Each value label is named after its caption, so an empty value still has a label that
        // findChild can locate.
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("Keyboard Emulation")));
    }
};

QTEST_MAIN(StatusWindowTest)
#include "status_window.moc"
