/*
 * Drives the port dialogs through Qt Test as a user would, queueing each interaction on a
 * zero-delay timer so it runs inside the blocking call that opens the dialog. The helpers look up
 * children by object name, click buttons and check indicators, and replace line-edit text. Each
 * test then checks what the call returned and what it wrote back into its argument. The
 * pseudo-terminal pair started in initTestCase is mapped to one COM number through ptyAsCom, so
 * the dialogs list its near path beside that number. windowEntries also checks that firewall
 * settings survive from one Application instance to the next.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/Application.h"
#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "comms/line/Comport.h"
#include "sessions/DeviceList.h"
#include "sessions/PortNameRecord.h"
#include "sessions/PortNaming.h"
#include "sessions/TelnetFirewall.h"
#include "sessions/ui/PortRenameForm.h"
#include "sessions/ui/QtQuickConnectDialogs.h"
#include "sessions/ui/TelnetFirewallDialog.h"
#include "support/LinePeers.h"
#include "support/PageText.h"

namespace {

// Runs `step` on the modal dialog once it is shown; a step that fails
// leaves it open, so it is closed then.
void whenModal(std::function<void(QWidget *)> step)
{
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // call's own loop, so whenModal must be called before the blocking call and activeModalWidget
    // is then the dialog that call opened.
    QTimer::singleShot(0, [step = std::move(step)] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failing QVERIFY only returns from this lambda, so the test function goes on once the
        // modal call returns.
        QVERIFY(dialog);
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Looks up by object name; qFatal ends the whole run rather than letting a step dereference a null
// widget.
template <typename T> T *child(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

void press(QWidget *dialog, const char *button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Clicks a check box or radio button on its indicator, where a user does.
void tick(QAbstractButton *button)
{
    // The click lands 6 pixels from the left edge at half the height, so the toggle comes from the
    // indicator and not from the label text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void retype(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text instead of inserting
    // into it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The COM numbers of this machine's serial ports, and `extra`, ascending.
QList<int> presentOnMachine(int extra)
{
    // Collects the device paths the system reports, to compare with each COM number's path.
    QStringList locations;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        locations << info.systemLocation();
    QList<int> numbers;
    // Scans COM1 to COM96 in order, so the result is ascending; e.g. if only COM3 exists and extra
    // is 40, the result is {3, 40}.
    for (int number = 1; number <= 96; ++number) {
        if (number == extra || locations.contains(ComDevices::devicePath(number)))
            numbers << number;
    }
    return numbers;
}

QList<int> listedNumbers(QListWidget *list)
{
    QList<int> numbers;
    // Reads the COM number each row carries under Qt::UserRole, in display order, so checks do not
    // depend on the row text.
    for (int row = 0; row < list->count(); ++row)
        numbers << list->item(row)->data(Qt::UserRole).toInt();
    return numbers;
}

} // namespace

// The port dialogs driven as a user does: "Select comport", "Comport
// parameters", "Telnet firewall properties" and "Comport Renameing".
class PortDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    PtyPair pty;

    // Only `number` resolves to the pty's near path; every other number resolves to an empty
    // string.
    ComDevices::Override ptyAsCom(int number)
    {
        return [this, number](int n) { return n == number ? pty.near() : QString(); };
    }

private slots:
    // Starts the pty once for every test; the tests that list it need its near path.
    void initTestCase() { QVERIFY(pty.start()); }

    // Telephony devices are not offered; the port that exists comes first
    // and is preselected from the choice; the kind follows the radio
    // buttons even when the dialog is cancelled.
    void selectComport()
    {
        // Only this entry has number 0, and no number in the expected list is 0, so the check at
        // 129 also shows it is not offered.
        QList<DeviceEntry> ports{{"USR Sportster", 0}};
        for (int number = 1; number <= 96; ++number)
            ports << DeviceEntry{QStringLiteral("Direct to COM%1").arg(number), number};
        QtQuickConnectDialogs dialogs(nullptr, ptyAsCom(40));
        ComportChoice choice{3, QStringLiteral("10.0.0.1"), QStringLiteral("23"), 40};

        whenModal([this](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select comport"));
            auto *list = child<QListWidget>(dialog, "lstComPorts");
            const QList<int> present = presentOnMachine(40);
            // Present ports come first, then the rest in ascending order; with present {3, 40} the
            // list reads 3, 40, 1, 2, 4, ...
            QList<int> expected = present;
            for (int number = 1; number <= 96; ++number) {
                if (!present.contains(number))
                    expected << number;
            }
            QCOMPARE(listedNumbers(list), expected);
            const int row = int(present.indexOf(40));
            // The row of the overridden number appends the path it resolves to after " - ".
            QCOMPARE(list->item(row)->text(), QStringLiteral("Direct to COM40 - ") + pty.near());
            QCOMPARE(list->currentRow(), row);
            // With the chosen port listed, focus starts in the address field; at 145 an unlisted
            // choice puts focus on the list.
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "txtIP"));
            tick(child<QRadioButton>(dialog, "rbSerial"));
            press(dialog, "cancel");
        });
        // Cancel returns false, yet the kind already follows rbSerial (2) while comNumber keeps
        // 40.
        QVERIFY(!dialogs.selectComport(choice, ports));
        QCOMPARE(choice.kind, 2);
        QCOMPARE(choice.comNumber, 40);

        choice.comNumber = 99; // not listed: the first port is preselected
        whenModal([](QWidget *dialog) {
            auto *list = child<QListWidget>(dialog, "lstComPorts");
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(dialog->focusWidget(), list);
            // Selects by COM number because COM5's row depends on which ports this machine has.
            list->setCurrentRow(listedNumbers(list).indexOf(5));
            retype(child<QLineEdit>(dialog, "txtIP"), QStringLiteral("bbs.example"));
            retype(child<QLineEdit>(dialog, "txtPort"), QStringLiteral("2323"));
            tick(child<QRadioButton>(dialog, "rbTcpip"));
            press(dialog, "ok");
        });
        QVERIFY(dialogs.selectComport(choice, ports));
        QCOMPARE(choice.kind, 3);
        QCOMPARE(choice.comNumber, 5);
        QCOMPARE(choice.address, QStringLiteral("bbs.example"));
        QCOMPARE(choice.port, QStringLiteral("2323"));

        // With no COM entries listed, OK answers comNumber 0.
        whenModal([](QWidget *dialog) { press(dialog, "ok"); });
        QVERIFY(dialogs.selectComport(choice, {{"USR Sportster", 0}}));
        QCOMPARE(choice.comNumber, 0);
    }

    void comportParameters()
    {
        // An empty override, since this dialog lists no ports.
        QtQuickConnectDialogs dialogs(nullptr, {});
        ComportParameters parameters;
        parameters.init = QStringLiteral("ATZ");
        parameters.dialCommand = QStringLiteral("ATDT");
        // Kept so the cancelled pass can be compared field by field.
        const ComportParameters before = parameters;
        whenModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Comport parameters"));
            auto *baud = child<QComboBox>(dialog, "cmbBaud");
            // A default ComportParameters shows 38400 among 10 baud choices, with RTS/CTS checked.
            QCOMPARE(baud->count(), 10);
            QCOMPARE(baud->currentText(), QStringLiteral("38400"));
            QCOMPARE(child<QComboBox>(dialog, "cmbParity")->itemText(4), QStringLiteral("Space"));
            QCOMPARE(child<QComboBox>(dialog, "cmbDataBits")->itemText(3), QStringLiteral("5"));
            QVERIFY(child<QCheckBox>(dialog, "chkRtsCts")->isChecked());
            baud->setCurrentIndex(9);
            press(dialog, "cancel");
        });
        QVERIFY(!dialogs.comportParameters(parameters));
        QCOMPARE(parameters, before);

        // Each widget maps to one field; ticking toggles, so dtrDsr goes false to true and rtsCts
        // true to false.
        whenModal([](QWidget *dialog) {
            child<QComboBox>(dialog, "cmbBaud")->setCurrentIndex(9);
            child<QComboBox>(dialog, "cmbParity")->setCurrentIndex(2);
            child<QComboBox>(dialog, "cmbDataBits")->setCurrentIndex(1);
            child<QComboBox>(dialog, "cmbStopBits")->setCurrentIndex(1);
            tick(child<QCheckBox>(dialog, "chkDtrDsr"));
            tick(child<QCheckBox>(dialog, "chkRtsCts"));
            tick(child<QCheckBox>(dialog, "chkSwReceive"));
            retype(child<QLineEdit>(dialog, "txtXon"), QStringLiteral("1"));
            // Clearing the edit empties init, as the expected value at 207 shows.
            child<QLineEdit>(dialog, "txtInit")->clear();
            retype(child<QLineEdit>(dialog, "txtDialCmd"), QStringLiteral("ATDP"));
            press(dialog, "ok");
        });
        QVERIFY(dialogs.comportParameters(parameters));
        ComportParameters expected = before;
        expected.baudIndex = 9;
        expected.parity = 2;
        expected.dataBitsIndex = 1;
        expected.stopBitsIndex = 1;
        expected.dtrDsr = true;
        expected.rtsCts = false;
        expected.swReceive = true;
        expected.xon = QStringLiteral("1");
        expected.init = QString();
        expected.dialCommand = QStringLiteral("ATDP");
        QCOMPARE(parameters, expected);
    }

    void firewallDialog()
    {
        TelnetFirewall firewall;
        TelnetFirewallDialog dialog;
        whenModal([](QWidget *shown) {
            QCOMPARE(shown->windowTitle(), QStringLiteral("Telnet firewall properties"));
            QCOMPARE(child<QLineEdit>(shown, "txtHost")->text(), QStringLiteral("127.0.0.1"));
            QCOMPARE(child<QLineEdit>(shown, "txtPrompt")->text(), QStringLiteral("Wingate>"));
            tick(child<QCheckBox>(shown, "chkUseFirewall"));
            retype(child<QLineEdit>(shown, "txtHost"), QStringLiteral("gate.example"));
            press(shown, "cancel");
        });
        QVERIFY(!dialog.edit(firewall));
        QCOMPARE(firewall.use, false);
        QCOMPARE(firewall.host, QString());

        whenModal([](QWidget *shown) {
            // The tick from the cancelled pass was not kept.
            QVERIFY(!child<QCheckBox>(shown, "chkUseFirewall")->isChecked());
            tick(child<QCheckBox>(shown, "chkUseFirewall"));
            retype(child<QLineEdit>(shown, "txtPort"), QStringLiteral("8023"));
            retype(child<QLineEdit>(shown, "txtPrompt"), QStringLiteral("gate>"));
            press(shown, "ok");
        });
        QVERIFY(dialog.edit(firewall));
        QCOMPARE(firewall.use, true);
        // The host was never typed, so OK stores the value the dialog showed.
        QCOMPARE(firewall.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(firewall.port, QStringLiteral("8023"));
        QCOMPARE(firewall.prompt, QStringLiteral("gate>"));
    }

    // An edit is saved when another port is selected and when the dialog
    // closes, even by Escape; a port not edited keeps its name.
    void renameForm()
    {
        TLog log(dir.filePath(QStringLiteral("log.txt")));
        RecordStore phonebook(
            dir.filePath(QStringLiteral("Phone.Dat")), PhonebookEntry::fields(), PhonebookEntry::keyField());
        DeviceList devices;
        Comport port;
        RecordingPrompt prompt;
        PortNaming naming(
            {phonebook, devices, port, log, prompt, [] { return true; }, [] { return QStringList(); }},
            dir.path() + QStringLiteral("/"));
        // Stored under port 2, which appears at row 1, so rows run from number 1 at row 0.
        naming.rename(2, QStringLiteral("Plotter"));
        // COM3 resolves to the pty, so row 2 carries its path.
        QtPortRenameDialog dialog(nullptr, ptyAsCom(3));
        whenModal([this](QWidget *shown) {
            QCOMPARE(shown->windowTitle(), QStringLiteral("Comport Renameing"));
            auto *list = child<QListWidget>(shown, "lstComports");
            auto *name = child<QLineEdit>(shown, "txtNewName");
            QCOMPARE(list->count(), 96);
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(list->item(2)->text(), QStringLiteral("3 - ") + pty.near());
            QCOMPARE(name->text(), QString());
            // Moving to a row loads that port's stored name into the edit.
            list->setCurrentRow(1);
            QCOMPARE(name->text(), QStringLiteral("Plotter"));
            list->setCurrentRow(2);
            QTest::keyClicks(name, QStringLiteral("Lab"));
            // Leaving row 2 saves "Lab" for port 3; the Escape at 271 saves "Scope" for port 4.
            list->setCurrentRow(3);
            QTest::keyClicks(name, QStringLiteral("Scope"));
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        naming.Comportnaming1Click(dialog);
        QCOMPARE(naming.storedName(2), QStringLiteral("Plotter"));
        QCOMPARE(naming.storedName(3), QStringLiteral("Lab"));
        QCOMPARE(naming.storedName(4), QStringLiteral("Scope"));
        // Rows 0 and 1 were visited without edits, so they add no names beyond the three.
        QCOMPARE(naming.names().count(), 3);
        // The rename also reaches the device list's display name.
        QCOMPARE(devices.displayName(4), QStringLiteral("Scope"));
    }

    // "T&elnet" in the window edits the firewall settings kept for the
    // connections and saved at exit; the pop-up's "Drop DTR" says when the
    // line cannot.
    void windowEntries()
    {
        RecordingPrompt prompt;
        {
            Application application({.prompt = &prompt});
            application.start({});
            // Waits for the window, since start may show it through the event loop.
            QTRY_VERIFY(application.window().isVisible());
            whenModal([](QWidget *shown) {
                tick(child<QCheckBox>(shown, "chkUseFirewall"));
                retype(child<QLineEdit>(shown, "txtHost"), QStringLiteral("gate.example"));
                press(shown, "ok");
            });
            // Triggering opens the firewall dialog modally, so the whenModal step above answers it
            // before trigger returns.
            application.window().actions().sessions.telnetFirewall->trigger();
            QCOMPARE(application.telnetFirewall().host, QStringLiteral("gate.example"));
            // With no line open, the message is written into the terminal page rather than into a
            // dialog.
            application.window().actions().sessions.dropDtr->trigger();
            QVERIFY(pageText(application.window().terminal()).contains("Cannot drop DTR: "));
            application.closeWithoutAsking();
        }
        // A fresh instance reads back what the first one saved at exit.
        Application again({.prompt = &prompt});
        again.start({});
        QCOMPARE(again.telnetFirewall().use, true);
        QCOMPARE(again.telnetFirewall().host, QStringLiteral("gate.example"));
        again.closeWithoutAsking();
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot; the moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(PortDialogsTest)
#include "port_dialogs.moc"
