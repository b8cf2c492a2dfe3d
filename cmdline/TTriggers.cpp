/*
 * Keeps the named triggers, each a DataPacket on the port paired with its action text. The packet
 * captures, ignoring case, the text between a start and an end string. add builds and enables the
 * packet and relays its packet signal as fired, naming the packet. Lookups go by exact name, by
 * packet pointer or by index. Removal disables, disconnects and later deletes a packet, then
 * renumbers the remaining tags so each equals its list index.
 */
#include "cmdline/TTriggers.h"

#include "base/UserPrompt.h"
#include "cmdline/CommandHost.h"
#include "comms/line/DataPacket.h"

namespace {

bool isWordStart(QChar c)
{
    // Only ASCII letters count; accented letters and other scripts are rejected.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

} // namespace

TTriggers::TTriggers(Comport &port, CommandHost &host, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , port_(port)
    , host_(host)
    , prompt_(prompt)
{ }

TTriggers::~TTriggers()
{
    // Packets still listed are deleted at once; removed ones were already handed to deleteLater.
    for (const Trigger &trigger : list_)
        delete trigger.packet;
}

bool TTriggers::isIdentifier(QStringView name)
{
    if (name.isEmpty() || !isWordStart(name.front()))
        return false;
    for (const QChar c : name) {
        if (!isWordStart(c) && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

bool TTriggers::add(const QString &name, const QString &start, const QString &end, const QString &action)
{
    // The exact-name check comes first, then validity, then a clash differing only in case, so at
    // most one trigger matches a name case-insensitively.
    if (FindByName(name)) {
        prompt_.warning(QStringLiteral("Trigger with that name allready exists"));
        return false;
    }
    if (!isIdentifier(name)) {
        prompt_.warning(QStringLiteral("Trigger name \"%1\" is not valid: it must start with a letter "
                                       "or underscore and hold only letters, digits and underscores")
                            .arg(name));
        return false;
    }
    for (const Trigger &trigger : list_) {
        if (trigger.packet->name().compare(name, Qt::CaseInsensitive) == 0) {
            prompt_.warning(QStringLiteral("Trigger name \"%1\" differs only in case from the trigger \"%2\"")
                                .arg(name, trigger.packet->name()));
            return false;
        }
    }
    auto *packet = new DataPacket(&port_);
    packet->setName(name);
    packet->setStartCondition(DataPacket::StartCondition::String);
    packet->setStartString(start.toLatin1());
    packet->setEndConditions(DataPacket::EndString);
    packet->setEndString(end.toLatin1());
    packet->setIncludeStrings(false);
    packet->setIgnoreCase(true);
    packet->setTimeout(timeoutTicks);
    packet->setPacketSize(start.size() + end.size());
    packet->setAutoEnable(true);
    // The tag is set before the push, so it equals the new entry's index.
    packet->setTag(count());
    connect(packet, &DataPacket::packet, this,
        [this, packet](const QByteArray &data) { emit fired(packet, data); });
    packet->setEnabled(true);
    list_.push_back({packet, action});
    host_.DisplayTerm(QStringLiteral("Added Trigger"));
    return true;
}

DataPacket *TTriggers::FindByName(const QString &name) const
{
    for (const Trigger &trigger : list_) {
        if (trigger.packet->name() == name)
            return trigger.packet;
    }
    return nullptr;
}

int TTriggers::indexOf(const DataPacket *packet) const
{
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].packet == packet)
            return int(i);
    }
    return -1;
}

QString TTriggers::actionAt(int index) const
{
    // An index out of range throws from at().
    return list_.at(std::size_t(index)).action;
}

void TTriggers::release(DataPacket *packet)
{
    // It may be the packet whose data is being delivered: it stops watching
    // now and goes once the delivery is over.
    packet->setEnabled(false);
    packet->disconnect(this);
    packet->deleteLater();
}

void TTriggers::renumber()
{
    for (std::size_t i = 0; i < list_.size(); ++i)
        list_[i].packet->setTag(int(i));
}

void TTriggers::RemoveByName(const QString &name)
{
    DataPacket *packet = FindByName(name);
    if (!packet) {
        host_.DisplayTerm(QStringLiteral("Trigger: ") + name + QStringLiteral(" Does not exist"));
        return;
    }
    // indexOf cannot give -1 here, since FindByName just found the packet in the list.
    list_.erase(list_.begin() + indexOf(packet));
    release(packet);
    renumber();
    host_.DisplayTerm(QStringLiteral("Trigger: ") + name + QStringLiteral(" removed"));
}

void TTriggers::RemoveAll()
{
    // The list is swapped out empty first, so no renumbering is needed afterwards.
    const std::vector<Trigger> all = std::exchange(list_, {});
    for (const Trigger &trigger : all) {
        host_.DisplayTerm(QStringLiteral("Trigger: ") + trigger.packet->name() + QStringLiteral(" removed"));
        release(trigger.packet);
    }
}

void TTriggers::setEnabled(const QString &name, bool on)
{
    DataPacket *packet = FindByName(name);
    if (!packet) {
        host_.DisplayTerm(QStringLiteral("No trigger exists having name of ") + name);
        return;
    }
    // Only the packet's watching changes; the entry, its tag and its action stay as they were.
    packet->setEnabled(on);
    host_.DisplayTerm(name + (on ? QStringLiteral(" Enabled") : QStringLiteral(" Disabled")));
}
