/*
 * Tests PortNaming, which is built over a phonebook file, a device list, a serial port, a log and
 * a prompt, as it builds the device list, renames COM ports and rewrites the device of matching
 * phonebook entries. The same file also covers line-signal notices on a pseudo-terminal, port
 * labels and the telnet firewall settings. init gives each test function its own folder and builds
 * a fresh log, phonebook and PortNaming there, so no file written by one test is seen by another.
 * Two lambdas read the permission flag and the line-device list at call time, so a test can change
 * them after init.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"
#include "comms/line/ComPortLabels.h"
#include "comms/line/Comport.h"
#include "sessions/DeviceList.h"
#include "sessions/LineSignals.h"
#include "sessions/PhonebookEntry.h"
#include "sessions/PortNameRecord.h"
#include "sessions/PortNaming.h"
#include "sessions/TelnetFirewall.h"
#include "support/LinePeers.h"
#include "support/RecordingView.h"

namespace {

// Renames one port, as the user does in "Comport Renameing".
class ScriptedRename : public PortRenameDialog {
public:
    // shown counts how often PortNaming opened the dialog, so a test can tell a refused rename
    // from one that happened; a port of 0 makes the dialog rename nothing.
    int shown = 0;
    int port = 0;
    QString name;
    void renamePorts(PortNaming &naming) override
    {
        ++shown;
        if (port)
            naming.rename(port, name);
    }
};

// Only name, port and device are set; device is the field a rename rewrites for entries on the
// renamed port.
PhonebookEntry entryOn(const QString &name, const QString &port, const QString &device)
{
    PhonebookEntry entry = PhonebookEntry::newEntry();
    entry.set(PhoneField::Name, name);
    entry.set(PhoneField::Port, port);
    entry.set(PhoneField::Device, device);
    return entry;
}

} // namespace

// The device list, the port names with their effect on the phonebook, the
// line-signal entries and the telnet firewall settings.
class PortNamesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Ends in "/", so every file path is formed by appending a bare file name.
    QString folder;
    std::unique_ptr<TLog> log;
    std::unique_ptr<RecordStore> phonebook;
    DeviceList devices;
    Comport port;
    RecordingPrompt prompt;
    // Read through a lambda each time PortNaming asks, so setting it to false after init refuses
    // later renames.
    bool allowed = true;
    // Telephony line names handed to PortNaming when it enumerates devices, also read at call
    // time.
    QStringList lineDevices;
    std::unique_ptr<PortNaming> naming;

    // Returns an empty string if the log cannot be opened, which makes every contains check on it
    // fail.
    QString logText() const
    {
        QFile file(folder + QStringLiteral("log.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Phone.Dat as another reader sees it on disk.
    QString deviceOnDisk(const QString &name) const
    {
        // A second store on the same file, so the check sees what reached disk and not what
        // phonebook holds in memory.
        RecordStore fresh(
            folder + QStringLiteral("Phone.Dat"), PhonebookEntry::fields(), PhonebookEntry::keyField());
        return PhonebookEntry(fresh.read(name)).get(PhoneField::Device);
    }

private slots:
    void init()
    {
        // Named after the test function, so each test's files sit in their own folder inside the
        // one temporary directory.
        folder = dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction()) + "/";
        QVERIFY(QDir().mkpath(folder));
        log = std::make_unique<TLog>(folder + QStringLiteral("log.txt"));
        phonebook = std::make_unique<RecordStore>(
            folder + QStringLiteral("Phone.Dat"), PhonebookEntry::fields(), PhonebookEntry::keyField());
        // These members outlive a test, so they are reset; the port is closed because several
        // tests open it on a pseudo-terminal.
        devices.clear();
        port.close();
        prompt.clear();
        allowed = true;
        lineDevices.clear();
        // Created after the log and phonebook it refers to, since both were just replaced.
        naming = std::make_unique<PortNaming>(PortNaming::Parts{*phonebook, devices, port, *log, prompt,
                                                  [this] { return allowed; }, [this] { return lineDevices; }},
            folder);
    }

    void deviceList_data()
    {
        // lines are the telephony names offered, firstNames the names expected at the head of the
        // list, counts the enumeration text expected in the log.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("firstNames");
        QTest::addColumn<QString>("counts");
        QTest::newRow("no line devices") << QStringList() << QStringList{"Direct to COM1"} << "count = 0";
        // The line device named like a direct COM port is left out, so two telephony entries come
        // before "Direct to COM1" while the log still reports three enumerated.
        QTest::newRow("line devices first")
            << QStringList{"USR Sportster", "Direct to COM2", "Hayes"}
            << QStringList{"USR Sportster", "Hayes", "Direct to COM1"} << "count = 3";
    }
    void deviceList()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, firstNames);
        QFETCH(QString, counts);
        lineDevices = lines;
        naming->Getdevices();
        const QList<DeviceEntry> &entries = devices.entries();
        // Every name in firstNames but the last is a telephony entry; the list then holds 96 COM
        // ports after them.
        const qsizetype telephony = firstNames.size() - 1;
        QCOMPARE(entries.size(), telephony + 96);
        for (qsizetype i = 0; i < firstNames.size(); ++i)
            QCOMPARE(entries[i].name, firstNames[i]);
        // Telephony entries carry number 0 and COM entries count from 1: in the second row index 2
        // gives 2 - 2 + 1 = 1.
        for (qsizetype i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i].number, i < telephony ? 0 : int(i - telephony + 1));
        QCOMPARE(entries.last(), (DeviceEntry{"Direct to COM96", 96}));
        QCOMPARE(devices.comPorts().size(), 96);
        QCOMPARE(devices.comPorts().first().number, 1);
        QCOMPARE(devices.displayName(96), QStringLiteral("Direct to COM96"));
        // Only 1 to 96 have a display name; 0 and 97 give an empty string.
        QVERIFY(devices.displayName(97).isEmpty());
        QVERIFY(devices.displayName(0).isEmpty());
        const QString text = logText();
        QVERIFY(text.contains("Start enumerating devices"));
        QVERIFY(text.contains("Device enumeration " + counts));
        // The added count is the telephony entries kept, 2 in the second row, not the 3
        // enumerated.
        QVERIFY(text.contains(QStringLiteral("Objects Added. Device count = %1").arg(telephony)));
        QVERIFY(text.contains("DeviceList complete."));

        // Built once: a second call, or one while the port is open, keeps it.
        lineDevices = QStringList{"Other"};
        naming->Getdevices();
        QCOMPARE(devices.entries(), entries);
    }

    // With the port open on a pseudo-terminal, Getdevices leaves the list unbuilt.
    void listNotBuiltWhileOpen()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        port.setDevicePath(pty.near());
        port.open();
        naming->Getdevices();
        QVERIFY(devices.isEmpty());
    }

    // Renaming COM3 renames the device of every entry on port 3 in Phone.Dat;
    // clearing the name gives them "Direct to COM3" again.
    void renameUpdatesPhonebook()
    {
        // Two entries on port 3 with different devices, and one each on port 4 and port 0, show
        // that only the port number picks which entries change.
        phonebook->add(entryOn("Lab", "3", "Direct to COM3"));
        phonebook->add(entryOn("Lab two", "3", "Old name"));
        phonebook->add(entryOn("Other", "4", "Direct to COM4"));
        phonebook->add(entryOn("Modem", "0", "USR Sportster"));
        ScriptedRename dialog;
        dialog.port = 3;
        // Trimmed to 23 characters, then cut to 20, giving "A name of 25 charact".
        dialog.name = QStringLiteral("  A name of 25 characters ");
        naming->Comportnaming1Click(dialog);
        QCOMPARE(dialog.shown, 1);
        const QString cut = QStringLiteral("A name of 25 charact");
        QCOMPARE(deviceOnDisk("Lab"), cut);
        QCOMPARE(deviceOnDisk("Lab two"), cut);
        QCOMPARE(deviceOnDisk("Other"), QStringLiteral("Direct to COM4"));
        QCOMPARE(deviceOnDisk("Modem"), QStringLiteral("USR Sportster"));
        // The name is kept in PortNaming's own table under the port's key, with the name in the
        // record's second value.
        QCOMPARE(naming->storedName(3), cut);
        QCOMPARE(naming->names().read(PortNameRecord::keyFor(3)).value(1), cut);
        // The list is built afresh with the new name.
        QCOMPARE(devices.displayName(3), cut);

        // Calling rename directly overwrites the record for port 3 rather than adding one, so the
        // table still holds one name, and Phone.Dat follows it.
        naming->rename(3, QStringLiteral("Router"));
        QCOMPARE(naming->names().count(), 1);
        QCOMPARE(deviceOnDisk("Lab"), QStringLiteral("Router"));

        // An empty name deletes the record and puts the default "Direct to COMn" device back on
        // every entry of that port.
        dialog.name = QString();
        naming->Comportnaming1Click(dialog);
        QVERIFY(!naming->names().exists(PortNameRecord::keyFor(3)));
        QCOMPARE(deviceOnDisk("Lab"), QStringLiteral("Direct to COM3"));
        QCOMPARE(deviceOnDisk("Lab two"), QStringLiteral("Direct to COM3"));
        QCOMPARE(devices.displayName(3), QStringLiteral("Direct to COM3"));
        // A successful rename raises no prompt.
        QVERIFY(prompt.texts().isEmpty());
    }

    // A refused permission skips the dialog silently; an open port skips it too but tells the user
    // why.
    void renameRefused()
    {
        ScriptedRename dialog;
        allowed = false;
        naming->Comportnaming1Click(dialog);
        QCOMPARE(dialog.shown, 0);
        QVERIFY(prompt.texts().isEmpty());

        allowed = true;
        PtyPair pty;
        QVERIFY(pty.start());
        port.setDevicePath(pty.near());
        port.open();
        naming->Comportnaming1Click(dialog);
        QCOMPARE(dialog.shown, 0);
        QCOMPARE(prompt.texts(), QStringList{"Disconnect before setting comport names."});
    }

    // A port name table that cannot be written is reported, not thrown.
    void unwritableNames()
    {
        // A directory where the name table's file belongs makes writing it fail.
        QFile::remove(folder + QStringLiteral("ComName.Dat"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("ComName.Dat")));
        naming->rename(5, QStringLiteral("Printer"));
        // The failure becomes exactly one prompt, and the device list is still built afterwards,
        // with the default name for port 5 and all 96 ports.
        QCOMPARE(prompt.texts().size(), 1);
        naming->Getdevices();
        QCOMPARE(devices.displayName(5), QStringLiteral("Direct to COM5"));
        QCOMPARE(devices.comPorts().size(), 96);
    }

    // A pseudo-terminal has no DTR or RTS: each entry says so.
    void lineSignalsOnPty()
    {
        // With the port still closed, dropping DTR already gives one notice.
        RecordingView view;
        LineSignals lineSignals(port, view, *log);
        lineSignals.DropDTR1Click();
        QCOMPARE(view.notices.size(), 1);
        QVERIFY(view.notices[0].startsWith("Cannot drop DTR: "));

        PtyPair pty;
        QVERIFY(pty.start());
        port.setDevicePath(pty.near());
        port.open();
        view.notices.clear();
        lineSignals.RaiseDTR1Click();
        lineSignals.RaiseRTS1Click();
        lineSignals.DropRTS1Click();
        // Each of the three calls on the open pseudo-terminal gives its own notice, in call order.
        QCOMPARE(view.notices.size(), 3);
        QVERIFY(view.notices[0].startsWith("Cannot raise DTR: "));
        QVERIFY(view.notices[1].startsWith("Cannot raise RTS: "));
        QVERIFY(view.notices[2].startsWith("Cannot drop RTS: "));
        // The notice carries a reason after its prefix, and the same text goes to the log.
        QVERIFY(view.notices[2].size() > QStringLiteral("Cannot drop RTS: ").size());
        QVERIFY(logText().contains(view.notices[2]));
    }

    // A device setting naming a pseudo-terminal makes that port present and
    // listed first; a setting naming nothing does not.
    void portLabels()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        // Port 7 points at a pseudo-terminal that exists, port 9 at a path that does not; port 0
        // has no setting.
        const QHash<int, QString> settings{{7, pty.near()}, {9, folder + QStringLiteral("no-such-device")}};
        const ComPortLabels labels([&settings](int number) { return settings.value(number); });
        QVERIFY(labels.isPresent(7));
        QVERIFY(!labels.isPresent(9));
        QVERIFY(!labels.isPresent(0));
        QCOMPARE(labels.label(7, QStringLiteral("Lab")), QStringLiteral("Lab - ") + pty.near());
        // Port 33 has no setting yet still gets a device path after its name; left(32) compares at
        // most 32 characters, and here the whole 30-character label.
        QCOMPARE(labels.label(33, QStringLiteral("Direct to COM33")).left(32),
            QStringLiteral("Direct to COM33 - /dev/ttyUSB0"));
        // The key function returns each number unchanged; only 7 is present, so it moves ahead and
        // 9 stays among the rest.
        const QList<int> ordered = labels.presentFirst(QList<int>{5, 9, 7, 8}, [](int n) { return n; });
        QCOMPARE(ordered.first(), 7);
        QCOMPARE(ordered.mid(1).contains(9), true);
    }

    void firewallSettings()
    {
        // No warning callback is passed; with no firewall values stored, load gives use off, an
        // empty host, port "23" and a default prompt.
        SettingsStore settings(SettingsFolders::fromEnvironment(), *log, {});
        const TelnetFirewall defaults = TelnetFirewall::load(settings);
        QCOMPARE(defaults.use, false);
        QCOMPARE(defaults.host, QString());
        QCOMPARE(defaults.port, QStringLiteral("23"));
        QCOMPARE(defaults.prompt, QStringLiteral("Wingate>"));
        const TelnetFirewall changed{
            true, QStringLiteral("gate.example"), QStringLiteral("2323"), QStringLiteral("gate>")};
        // Saving then loading gives every field back, and use can also be read straight from the
        // store under its own setting.
        changed.save(settings);
        const TelnetFirewall back = TelnetFirewall::load(settings);
        QCOMPARE(back.use, true);
        QCOMPARE(back.host, changed.host);
        QCOMPARE(back.port, changed.port);
        QCOMPARE(back.prompt, changed.prompt);
        QCOMPARE(settings.read(Setting::TelnetUseFirewall), true);
    }
};

// Runs the test object without a GUI; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(PortNamesTest)
#include "port_names.moc"
