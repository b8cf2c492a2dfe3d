/*
 * Builds the list of lines a connection can use: the system's line devices, without those whose
 * name contains "Direct", each with number 0, followed by one entry for each COM number from 1 to
 * maxComNumber. A COM entry takes the user's stored name or "Direct to COMn". The list is built
 * once and only while the port is closed; displayName and comPorts read it.
 */
#include "sessions/DeviceList.h"

#include "base/TLog.h"
#include "comms/line/ComDevices.h"
#include "sessions/PortNameRecord.h"
#include "sessions/store/RecordStore.h"

#include <QHash>

namespace {

// The users' names of the ports; those read so far when the table cannot be
// read.
QHash<int, QString> storedNames(RecordStore &portNames, TLog &log)
{
    QHash<int, QString> names;
    try {
        for (int number = 1; number <= ComDevices::maxComNumber; ++number) {
            const QString key = PortNameRecord::keyFor(number);
            if (portNames.exists(key))
                names.insert(number, portNames.read(key).value(PortNameRecord::fields().at(1).name));
        }
    } catch (const StoreError &error) {
        // A read error stops the loop; names read before it are kept.
        log.write(QStringLiteral("Port names unreadable: ") + error.message());
    }
    return names;
}

} // namespace

void DeviceList::Getdevices(TLog &log, const QStringList &lineDevices, RecordStore &portNames, bool portOpen)
{
    // A list that is already built, or an open port, leaves the list unchanged.
    if (!entries_.isEmpty() || portOpen)
        return;
    log.write(QStringLiteral("Start enumerating devices"));
    log.write(QStringLiteral("Device enumeration count = %1").arg(lineDevices.size()));
    QStringList kept;
    for (const QString &name : lineDevices) {
        if (!name.contains(QStringLiteral("Direct")))
            kept << name;
    }
    log.write(QStringLiteral("Added Devices to SL. SL.Count=%1").arg(kept.size()));
    log.write(QStringLiteral("Assigned SL to DeviceList. DeviceList.count=%1").arg(kept.size()));
    for (const QString &name : kept)
        entries_.append({name, 0});
    log.write(QStringLiteral("Objects Added. Device count = %1").arg(entries_.size()));
    const QHash<int, QString> names = storedNames(portNames, log);
    for (int number = 1; number <= ComDevices::maxComNumber; ++number) {
        // A blank stored name would leave the port nameless in every list.
        QString name = names.value(number);
        // For example, a stored name of "  " for port 2 becomes "Direct to COM2".
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Direct to COM%1").arg(number);
        entries_.append({name, number});
    }
    log.write(QStringLiteral("DeviceList complete."));
}

QString DeviceList::displayName(int number) const
{
    // Numbers below 1 belong to line devices and give an empty name; so does a number with no
    // entry.
    if (number < 1)
        return {};
    for (const DeviceEntry &entry : entries_) {
        if (entry.number == number)
            return entry.name;
    }
    return {};
}

QList<DeviceEntry> DeviceList::comPorts() const
{
    QList<DeviceEntry> ports;
    for (const DeviceEntry &entry : entries_) {
        if (entry.number != 0)
            ports << entry;
    }
    return ports;
}
