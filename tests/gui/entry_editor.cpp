/*
 * Checks the session properties and FTP entry editors through QtEntryEditors, with every outside
 * service replaced by a recorder: ScriptedLineDialog for the serial port parameters, lambdas that
 * log line-device setup and choice, protocol options and script edits, and a chooseIcon hook. Each
 * test queues a step with whenModal, then calls editSession or editFtp to show the modal dialog.
 * The step presses controls by object name, and the test then compares the fields handed back and
 * the current phonebook entry in SessionState, which the editor writes directly. init resets that
 * entry to "Desk modem" on port 2 and clears every recording.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "extras/ui/SessionIcons.h"
#include "sessions/DeviceList.h"
#include "sessions/PortNameRecord.h"
#include "sessions/QuickConnectDialogs.h"
#include "sessions/SessionState.h"
#include "sessions/store/RecordStore.h"
#include "sessions/ui/QtEntryEditors.h"
#include "sessions/ui/TPhoneNum.h"
#include "support/RecordingHelp.h"

namespace {

// "Comport parameters" answered by a step; keeps what it was shown.
class ScriptedLineDialog : public QuickConnectDialogs {
public:
    // A copy of the parameters as the editor passed them in, kept even when the dialog then
    // answers as cancelled.
    std::optional<ComportParameters> shown;
    std::function<void(ComportParameters &)> answer;

    // Any port choice is refused.
    bool selectComport(ComportChoice &, const QList<DeviceEntry> &) override { return false; }
    // With no answer set the dialog reports Cancel and the parameters stay as they were; otherwise
    // the answer edits them and OK is reported.
    bool comportParameters(ComportParameters &parameters) override
    {
        shown = parameters;
        if (!answer)
            return false;
        answer(parameters);
        return true;
    }
};

// Runs step on the modal dialog once it is up; a dialog the step leaves
// open is cancelled, so a failed step cannot hang the test.
template <typename Dialog> void whenModal(std::function<void(Dialog *)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        // The cast yields null when the modal widget is of another type, and the QPointer becomes
        // null if the step's presses delete the dialog, so neither case is dereferenced.
        QPointer<Dialog> dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        step(dialog);
        // Rejecting a dialog the step left visible lets the caller return, so the test goes on to
        // its checks instead of waiting.
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

template <typename T> T *control(QWidget *dialog, const char *name)
{
    // Absence is fatal, so a renamed control stops the run at once.
    T *found = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

void press(QWidget *dialog, const char *button)
{
    QTest::mouseClick(control<QPushButton>(dialog, button), Qt::LeftButton);
}

void retype(QWidget *dialog, const char *name, const QString &text)
{
    QLineEdit *edit = control<QLineEdit>(dialog, name);
    // Typing through the keyboard, not setText, lets the edit's maximum length apply: 25 letters
    // typed into the name come back as 20.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void chooseDevice(QWidget *dialog, int number)
{
    auto *devices = control<QComboBox>(dialog, "cmbDevice");
    // Devices are found by the number kept in their UserRole data.
    const int item = devices->findData(number, Qt::UserRole);
    devices->setCurrentIndex(item);
    // setCurrentIndex alone does not emit activated, so it is emitted by hand as a user's pick
    // would.
    emit devices->activated(item);
}

bool enabled(QWidget *dialog, const char *name)
{
    return control<QWidget>(dialog, name)->isEnabled();
}

SessionEditorFields telnetFields()
{
    // A complete TCP entry, with server and answer set, used as the baseline most tests start from
    // or compare against.
    SessionEditorFields fields;
    fields.name = QStringLiteral("Harbour BBS");
    fields.phone = QStringLiteral("555 0100");
    fields.script = QStringLiteral("/scripts/logon.scr");
    fields.last = QStringLiteral("3/4/26 9:15 PM");
    fields.address = QStringLiteral("bbs.example.net");
    fields.tcpPort = QStringLiteral("2323");
    fields.tcp = true;
    fields.server = true;
    fields.answer = true;
    fields.protocol = 8;
    fields.terminal = 3;
    fields.keyboard = 4;
    fields.iconIndex = 1;
    fields.iconName = QStringLiteral("b.png");
    fields.retries = 12;
    fields.waitSeconds = 40;
    return fields;
}

const QString onlineText = QStringLiteral(
    "You are currently online. You cannot change any devices or port settings at this time.");

} // namespace

// "Session properties" and "New FTP Connection": the controls shown from the
// fields and the current entry, what the editor writes into the entry at
// once, and what OK and Cancel give back.
class EntryEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<TLog> log;
    std::unique_ptr<SettingsStore> settings;
    RecordingPrompt prompt;
    RecordingHelp help;
    SessionState state;
    DeviceList devices;
    SessionIcons icons;
    ScriptedLineDialog lineDialog;
    bool online = false;
    QStringList selectedLineDevices;
    QStringList configuredLineDevices;
    QStringList scriptsEdited;
    std::optional<QString> scriptSaved;
    int protocolOptionsOpened = 0;
    std::function<bool(int &, QString &)> chooseIcon;

    EntryEditorServices services()
    {
        // The services are given in order, so the list must follow EntryEditorServices field by
        // field. The script folder is the temp dir, and chooseIcon reports false when no hook is
        // set. The script editor callback records the file it opens and returns scriptSaved.
        return EntryEditorServices{state, devices, lineDialog, *settings, prompt, help, icons, {},
            [this] { return online; }, [] { return true; }, [this] { return dir.path(); },
            [this](int &index, QString &name) { return chooseIcon && chooseIcon(index, name); },
            [this](const QString &device) { configuredLineDevices << device; },
            [this](const QString &device) { selectedLineDevices << device; },
            [this] { ++protocolOptionsOpened; },
            [this](const QString &file) {
                scriptsEdited << file;
                return scriptSaved;
            }};
    }

    // Opens the editor over fields and runs step in it.
    bool edit(SessionEditorFields &fields, std::function<void(TPhoneNum *)> step)
    {
        // The step is queued before editSession, since that call returns only after the dialog
        // closes.
        whenModal<TPhoneNum>(std::move(step));
        QtEntryEditors editors(nullptr, services());
        return editors.editSession(fields);
    }

    // Reads the current entry in SessionState, which holds what the editor has written.
    QString entryField(PhoneField field) const { return state.currentEntry().get(field); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Log and settings are made here because they need the temp dir, which exists only once
        // the test object is built.
        log = std::make_unique<TLog>(dir.filePath(QStringLiteral("Log.txt")));
        settings = std::make_unique<SettingsStore>(
            SettingsFolders::fromEnvironment(), *log, [this](const QString &text) { prompt.warning(text); });
        RecordStore portNames(dir.filePath(QStringLiteral("ComName.Dat")), PortNameRecord::fields(),
            PortNameRecord::keyField());
        // The port-name file names port 2 "Desk modem"; together with the line device "Office
        // Line" it fills the device list.
        portNames.add(PortNameRecord::make(2, QStringLiteral("Desk modem")));
        devices.Getdevices(*log, {QStringLiteral("Office Line")}, portNames, false);
        QDir(dir.path()).mkdir(QStringLiteral("icons"));
        for (const char *name : {"a.png", "b.png"}) {
            // Two 32x32 filled images make a folder of two icons, "a.png" and "b.png", for the
            // icon hooks.
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(dir.filePath(QStringLiteral("icons/") + QLatin1String(name))));
        }
        QVERIFY(icons.LoadIcons(dir.filePath(QStringLiteral("icons"))));
    }

    void init()
    {
        PhonebookEntry entry = PhonebookEntry::newEntry();
        entry.set(PhoneField::Device, QStringLiteral("Desk modem"));
        entry.set(PhoneField::Port, QStringLiteral("2"));
        state.setCurrentEntry(entry, QString());
        // A new RecordingPrompt drops both the texts recorded and any answers queued by an earlier
        // test.
        prompt = RecordingPrompt();
        help.shown.clear();
        online = false;
        selectedLineDevices.clear();
        configuredLineDevices.clear();
        scriptsEdited.clear();
        scriptSaved.reset();
        protocolOptionsOpened = 0;
        lineDialog.shown.reset();
        lineDialog.answer = nullptr;
        chooseIcon = nullptr;
    }

    void fieldsRoundTrip()
    {
        // What goes in comes back on OK, and the entry's device is shown.
        SessionEditorFields fields = telnetFields();
        QString device;
        QVERIFY(edit(fields, [&](TPhoneNum *editor) {
            device = control<QComboBox>(editor, "cmbDevice")->currentText();
            QCOMPARE(control<QPushButton>(editor, "btnProtocolOptions")->toolTip(),
                QStringLiteral("Click here to customize file transfer protocol options for this entry"));
            press(editor, "help");
            press(editor, "ok");
        }));
        QCOMPARE(fields, telnetFields());
        // The device combo shows the entry's device, "Desk modem", followed by " - " and more
        // text.
        QVERIFY(device.startsWith(QStringLiteral("Desk modem - ")));
        QCOMPARE(help.shown, QList<int>{TPhoneNum::helpContext});
        // OK on a TCP entry still chooses a line device once, with an empty name.
        QCOMPARE(selectedLineDevices, QStringList{QString()});

        // Cancel answers false and leaves the fields.
        QVERIFY(!edit(fields, [](TPhoneNum *editor) {
            retype(editor, "edName", QStringLiteral("Other"));
            press(editor, "cancel");
        }));
        // The retyped name is lost on Cancel, and the call answers false.
        QCOMPARE(fields, telnetFields());

        // Changes come back, texts no longer than their fields.
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            // Client then serial turns both tcp and server off in the fields handed back.
            control<QRadioButton>(editor, "rbClient")->click();
            control<QRadioButton>(editor, "rbSerial")->click();
            // 25 letters go in and 20 come back, the length of the name field.
            retype(editor, "edName", QString(25, QLatin1Char('n')));
            retype(editor, "edPhone", QStringLiteral("9,555 0199"));
            control<QComboBox>(editor, "cmbProtocol")->setCurrentIndex(0);
            control<QSpinBox>(editor, "spnRetries")->setValue(3);
            press(editor, "ok");
        }));
        SessionEditorFields expected = telnetFields();
        expected.name = QString(20, QLatin1Char('n'));
        expected.phone = QStringLiteral("9,555 0199");
        expected.tcp = false;
        expected.server = false;
        expected.protocol = 0;
        expected.retries = 3;
        QCOMPARE(fields, expected);
    }

    void emptyNameKeepsEditorOpen()
    {
        SessionEditorFields fields;
        bool stayedOpen = false;
        QVERIFY(edit(fields, [&](TPhoneNum *editor) {
            press(editor, "ok");
            // The empty name keeps the editor open after its prompt; OK only closes it once a name
            // is typed.
            stayedOpen = editor->isVisible();
            QTest::keyClicks(control<QLineEdit>(editor, "edName"), QStringLiteral("Mill"));
            press(editor, "ok");
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("You must assign a name to the session")});
        QCOMPARE(fields.name, QStringLiteral("Mill"));
    }

    void openedWhileOnline()
    {
        online = true;
        SessionEditorFields fields = telnetFields();
        fields.tcp = false;
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            // While online the device choice and Configure are disabled, while the entry's other
            // fields stay editable.
            QVERIFY(!enabled(editor, "cmbDevice"));
            QVERIFY(!enabled(editor, "btnConfigure"));
            for (const char *name : {"edName", "edPhone", "edScript", "chkAnswer", "btnProtocolOptions"})
                QVERIFY2(enabled(editor, name), name);
            retype(editor, "edPhone", QStringLiteral("777"));
            press(editor, "ok");
        }));
        // OK while online shows the warning once and still keeps the changed phone number.
        QCOMPARE(prompt.texts(), QStringList{onlineText});
        QCOMPARE(fields.phone, QStringLiteral("777"));
        // The connected line keeps its device.
        QVERIFY(selectedLineDevices.isEmpty());
        QCOMPARE(entryField(PhoneField::Port), QStringLiteral("2"));
    }

    void deviceChoice_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("lineDevice");
        // Device 0 is the line device and is chosen as one; COM3 and COM96 become "Direct to"
        // entries with their number as the port and no line device.
        QTest::newRow("line device") << 0 << "Office Line"
                                     << "0"
                                     << "Office Line";
        QTest::newRow("COM3") << 3 << "Direct to COM3"
                              << "3"
                              << "";
        QTest::newRow("COM96") << 96 << "Direct to COM96"
                               << "96"
                               << "";
    }
    void deviceChoice()
    {
        QFETCH(int, number);
        SessionEditorFields fields = telnetFields();
        fields.tcp = false;
        QVERIFY(edit(fields, [&](TPhoneNum *editor) {
            // Cleared inside the step so only what the device choice and OK record is checked.
            selectedLineDevices.clear();
            chooseDevice(editor, number);
            press(editor, "ok");
        }));
        QTEST(entryField(PhoneField::Device), "device");
        QTEST(entryField(PhoneField::Port), "port");
        // value(0) gives an empty string when nothing was recorded, which is the expected answer
        // for the direct ports.
        QTEST(selectedLineDevices.value(0), "lineDevice");
    }

    void unknownDeviceTakesFirst()
    {
        PhonebookEntry entry = state.currentEntry();
        entry.set(PhoneField::Device, QStringLiteral("Gone modem"));
        state.setCurrentEntry(entry);
        SessionEditorFields fields = telnetFields();
        // The editor replaces a device not in the list with the first one, "Office Line" on port
        // 0, and keeps it even though the dialog is cancelled.
        QVERIFY(!edit(fields, [](TPhoneNum *editor) { press(editor, "cancel"); }));
        QCOMPARE(entryField(PhoneField::Device), QStringLiteral("Office Line"));
        QCOMPARE(entryField(PhoneField::Port), QStringLiteral("0"));
    }

    void comportParameters_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("dialCommand");
        QTest::addColumn<int>("shownBaud");
        QTest::addColumn<QString>("storedDial");
        // Baud "4" is shown as index 4 and "9" as 9, while "x", having no digit, is shown as 7. An
        // empty dial command is stored as "ATDT", and any other is stored as given.
        QTest::newRow("dial command cleared") << "4"
                                              << "" << 4 << "ATDT";
        QTest::newRow("dial command kept") << "9"
                                           << "ATDP" << 9 << "ATDP";
        QTest::newRow("baud without digit") << "x"
                                            << "ATDT" << 7 << "ATDT";
    }
    void comportParameters()
    {
        QFETCH(QString, baud);
        QFETCH(QString, dialCommand);
        PhonebookEntry entry = state.currentEntry();
        entry.set(PhoneField::baud, baud);
        state.setCurrentEntry(entry);
        lineDialog.answer = [&](ComportParameters &parameters) {
            parameters.dialCommand = dialCommand;
            parameters.parity = 2;
            parameters.dtrDsr = true;
            parameters.rtsCts = false;
            // 70 characters go in and 60 are stored, the length of the init field.
            parameters.init = QString(70, QLatin1Char('i'));
        };
        SessionEditorFields fields = telnetFields();
        fields.tcp = false;
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            press(editor, "btnConfigure");
            press(editor, "ok");
        }));
        QVERIFY(lineDialog.shown);
        QTEST(lineDialog.shown->baudIndex, "shownBaud");
        // The parameters dialog is offered "ATZ" as the init string for the fresh entry made in
        // init.
        QCOMPARE(lineDialog.shown->init, QStringLiteral("ATZ"));
        QTEST(entryField(PhoneField::DialCmd), "storedDial");
        QCOMPARE(entryField(PhoneField::Parity), QStringLiteral("2"));
        // Flags are stored as "1" and "0", and the parity index as its number.
        QCOMPARE(entryField(PhoneField::DTRDSR), QStringLiteral("1"));
        QCOMPARE(entryField(PhoneField::RTSCTS), QStringLiteral("0"));
        QCOMPARE(entryField(PhoneField::Init), QString(60, QLatin1Char('i')));
    }

    void configureLineDeviceOpensItsOwnDialog()
    {
        SessionEditorFields fields = telnetFields();
        fields.tcp = false;
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            chooseDevice(editor, 0);
            press(editor, "btnConfigure");
            press(editor, "btnProtocolOptions");
            press(editor, "ok");
        }));
        // Configure on a line device calls the line-device setup instead of the port parameters
        // dialog, which is never shown.
        QCOMPARE(configuredLineDevices, QStringList{QStringLiteral("Office Line")});
        QVERIFY(!lineDialog.shown);
        QCOMPARE(protocolOptionsOpened, 1);
    }

    void serialOrTcpEnabling()
    {
        const QStringList serialOnly{"edPhone", "lblLast", "cmbDevice", "chkAnswer", "btnConfigure"};
        const QStringList tcpOnly{"edAddress", "edPort", "rbClient", "rbServer"};
        SessionEditorFields fields = telnetFields();
        QVERIFY(edit(fields, [&](TPhoneNum *editor) {
            // Switching TCP, serial, then TCP again checks that both sets of controls flip back
            // and forth each time.
            for (bool serial : {false, true, false}) {
                control<QRadioButton>(editor, serial ? "rbSerial" : "rbTcp")->click();
                QCOMPARE(control<QRadioButton>(editor, "rbTcp")->isChecked(), !serial);
                for (const QString &name : serialOnly)
                    QVERIFY2(enabled(editor, qPrintable(name)) == serial, qPrintable(name));
                for (const QString &name : tcpOnly)
                    QVERIFY2(enabled(editor, qPrintable(name)) != serial, qPrintable(name));
            }
            // Client and server are exclusive, so clicking client unchecks server and the fields
            // come back as a TCP client.
            control<QRadioButton>(editor, "rbClient")->click();
            QVERIFY(!control<QRadioButton>(editor, "rbServer")->isChecked());
            press(editor, "ok");
        }));
        QVERIFY(fields.tcp);
        QVERIFY(!fields.server);
    }

    void scriptButtons_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<QString>("result");
        // "EXISTING" is replaced at run time by a real file in the temp dir, made below, so the
        // button sees a script that exists.
        const QString existing = QStringLiteral("EXISTING");
        const QString again = QStringLiteral("You allready have a script. Make a new one?");
        QTest::newRow("new without script")
            << ""
            << "btnNew" << false << QStringList{} << QStringList{""} << "/saved.scr";
        QTest::newRow("new over script, OK")
            << existing << "btnNew" << true << QStringList{again} << QStringList{""} << "/saved.scr";
        // Refusing the question leaves the script as it was, and no editor is opened.
        QTest::newRow("new over script, Cancel")
            << existing << "btnNew" << false << QStringList{again} << QStringList{} << existing;
        QTest::newRow("edit existing")
            << existing << "btnEdit" << false << QStringList{} << QStringList{existing} << "/saved.scr";
        // A bare name is looked up in the script folder, the temp dir, and opened by its full
        // path.
        QTest::newRow("edit a name in the script folder")
            << "logon.scr"
            << "btnEdit" << false << QStringList{} << QStringList{existing} << "/saved.scr";
        // A path to no file is reported and left unchanged, with no editor opened.
        QTest::newRow("edit missing")
            << "/no/such.scr"
            << "btnEdit" << false << QStringList{"Script does not exist"} << QStringList{} << "/no/such.scr";
        // Find shows an open dialog recorded as "Open" and takes the answered file.
        QTest::newRow("find") << existing << "btnFind" << false << QStringList{"Open"} << QStringList{}
                              << "/found.scr";
    }
    void scriptButtons()
    {
        QFETCH(QString, script);
        QFETCH(QString, button);
        QFETCH(bool, confirm);
        const QString existingFile = dir.filePath(QStringLiteral("logon.scr"));
        // Creates the empty script file; the temporary QFile closes it at the end of the
        // statement.
        QFile(existingFile).open(QIODevice::WriteOnly);
        const auto real
            = [&](QString text) { return text.replace(QStringLiteral("EXISTING"), existingFile); };
        prompt.answerChoice(confirm);
        prompt.answerFiles({QStringLiteral("/found.scr")});
        // Makes the script editor report saving "/saved.scr", which becomes the entry's script in
        // the rows that open it.
        scriptSaved = QStringLiteral("/saved.scr");
        SessionEditorFields fields = telnetFields();
        fields.script = real(script);
        QVERIFY(edit(fields, [&](TPhoneNum *editor) {
            press(editor, qPrintable(button));
            press(editor, "ok");
        }));
        QTEST(prompt.texts(), "messages");
        QFETCH(QStringList, edited);
        for (QString &file : edited)
            file = real(file);
        QCOMPARE(scriptsEdited, edited);
        QFETCH(QString, result);
        QCOMPARE(fields.script, real(result));
    }

    void editOnlyWithScript()
    {
        SessionEditorFields fields = telnetFields();
        fields.script.clear();
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            // Edit follows the script box: it is disabled while the box is empty and enabled as
            // soon as text is typed.
            QVERIFY(!enabled(editor, "btnEdit"));
            QTest::keyClicks(control<QLineEdit>(editor, "edScript"), QStringLiteral("a"));
            QVERIFY(enabled(editor, "btnEdit"));
            press(editor, "ok");
        }));
    }

    void iconChange()
    {
        chooseIcon = [](int &index, QString &name) {
            index = 0;
            name = QStringLiteral("a.png");
            return true;
        };
        SessionEditorFields fields = telnetFields();
        QVERIFY(edit(fields, [](TPhoneNum *editor) {
            // Double-clicking the icon calls the chooseIcon hook, then focus returns to the name.
            QTest::mouseDClick(control<QLabel>(editor, "imgIcon"), Qt::LeftButton);
            QCOMPARE(editor->focusWidget(), control<QLineEdit>(editor, "edName"));
            press(editor, "ok");
        }));
        QCOMPARE(fields.iconIndex, 0);
        // The index and name the hook chose come back in the fields.
        QCOMPARE(fields.iconName, QStringLiteral("a.png"));
    }

    void enterMovesFocus_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Enter moves on to the next field: from the TCP/IP button it goes to the phone or the
        // address depending on the mode, and from the script it stays put rather than pressing OK.
        QTest::newRow("name") << false << "edName"
                              << "rbSerial";
        QTest::newRow("TCP/IP, serial entry") << false << "rbTcp"
                                              << "edPhone";
        QTest::newRow("TCP/IP, TCP entry") << true << "rbTcp"
                                           << "edAddress";
        QTest::newRow("phone") << false << "edPhone"
                               << "cmbDevice";
        QTest::newRow("device") << false << "cmbDevice"
                                << "chkAnswer";
        QTest::newRow("answer") << false << "chkAnswer"
                                << "edScript";
        QTest::newRow("port") << true << "edPort"
                              << "rbClient";
        QTest::newRow("client") << true << "rbClient"
                                << "rbServer";
        QTest::newRow("script stays") << false << "edScript"
                                      << "edScript";
    }
    void enterMovesFocus()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, from);
        SessionEditorFields fields = telnetFields();
        fields.tcp = tcp;
        QString focused;
        bool stillOpen = false;
        QVERIFY(!edit(fields, [&](TPhoneNum *editor) {
            editor->activateWindow();
            // Key clicks reach the focused control only once the editor is the active window.
            QVERIFY(QTest::qWaitForWindowActive(editor));
            QWidget *start = control<QWidget>(editor, qPrintable(from));
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Return);
            // The object name of the focused widget is kept, or an empty string when nothing has
            // focus.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // An edit reached with Enter has its text selected, so typing replaces it.
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()); edit && edit != start)
                QCOMPARE(edit->selectedText(), edit->text());
            stillOpen = editor->isVisible();
            press(editor, "cancel");
        }));
        QTEST(focused, "to");
        QVERIFY(stillOpen);
    }

    void placementKept()
    {
        SessionEditorFields fields = telnetFields();
        QVERIFY(!edit(fields, [](TPhoneNum *editor) {
            // The size is saved even on Cancel, its width under "PhoneNumw", and the next editor
            // opens at 900x700.
            editor->resize(900, 700);
            press(editor, "cancel");
        }));
        QCOMPARE(settings->ReadSettingInteger(QString(), QStringLiteral("PhoneNumw"), 0), 900);
        QSize shown;
        QVERIFY(!edit(fields, [&](TPhoneNum *editor) {
            shown = editor->size();
            press(editor, "cancel");
        }));
        QCOMPARE(shown, QSize(900, 700));
    }

    void ftpRoundTrip()
    {
        // The fields are given in order: name, host, port, login, password, a flag, icon index 1
        // and icon "b.png".
        FtpEditorFields fields{QStringLiteral("Mirror"), QStringLiteral("ftp.example.org"),
            QStringLiteral("21"), QStringLiteral("anonymous"), QStringLiteral("guest@"), false, 1,
            QStringLiteral("b.png")};
        const FtpEditorFields before = fields;
        QtEntryEditors editors(nullptr, services());
        // The hook is set after the editors are built, which works because the services lambda
        // reads it when it is called.
        chooseIcon = [](int &index, QString &name) {
            index = 0;
            name = QStringLiteral("a.png");
            return true;
        };
        whenModal<QDialog>([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New FTP Connection"));
            QCOMPARE(control<QLineEdit>(dialog, "edPassword")->echoMode(), QLineEdit::Password);
            QVERIFY(!control<QCheckBox>(dialog, "chkPassive")->isVisible());
            press(dialog, "ok");
        });
        QVERIFY(editors.editFtp(fields));
        // OK with nothing changed gives back the same fields.
        QCOMPARE(fields, before);

        whenModal<QDialog>([](QDialog *dialog) {
            retype(dialog, "edHost", QString(40, QLatin1Char('h')));
            auto *icon = control<QListWidget>(dialog, "lvIcon");
            // Enter opens the picker and leaves the dialog open.
            QTest::keyClick(icon, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            press(dialog, "ok");
        });
        QVERIFY(editors.editFtp(fields));
        // 40 letters typed become 30, the length of the host field.
        QCOMPARE(fields.host, QString(30, QLatin1Char('h')));
        QCOMPARE(fields.iconIndex, 0);
        QCOMPARE(fields.iconName, QStringLiteral("a.png"));

        whenModal<QDialog>([](QDialog *dialog) {
            retype(dialog, "edLogin", QStringLiteral("other"));
            press(dialog, "cancel");
        });
        QVERIFY(!editors.editFtp(fields));
        // Cancel answers false and the retyped login is dropped.
        QCOMPARE(fields.login, QStringLiteral("anonymous"));
    }
};

QTEST_MAIN(EntryEditorTest)
#include "entry_editor.moc"
