#pragma once

#include <QObject>
#include <QString>

#include <vector>

class CommandHost;
class Comport;
class DataPacket;
class UserPrompt;

// Named triggers: data packets on the line, each with the action that runs
// when its start string and then its end string arrive. A packet's tag is
// its index in the list, kept contiguous after removals.
class TTriggers : public QObject {
    Q_OBJECT
public:
    // The packet gives up on a start without an end after this many ticks.
    static constexpr int timeoutTicks = 72;

    TTriggers(Comport &port, CommandHost &host, UserPrompt &prompt, QObject *parent = nullptr);
    ~TTriggers() override;

    // A letter or underscore, then letters, digits and underscores.
    static bool isIdentifier(QStringView name);

    // The /ADDTRIGGER command; false (after a message box) when nothing was added.
    bool add(const QString &name, const QString &start, const QString &end, const QString &action);
    // The trigger of exactly that name (case counts), or none.
    DataPacket *FindByName(const QString &name) const;
    void RemoveByName(const QString &name);
    void RemoveAll();
    // /ENABLETRIGGER and /DISABLETRIGGER.
    void setEnabled(const QString &name, bool on);

    int count() const { return int(list_.size()); }
    int indexOf(const DataPacket *packet) const;
    QString actionAt(int index) const;
    DataPacket *packetAt(int index) const { return list_.at(std::size_t(index)).packet; }

signals:
    // A trigger's packet arrived: the data between its strings.
    void fired(const DataPacket *packet, const QByteArray &data);

private:
    struct Trigger {
        DataPacket *packet;
        QString action;
    };
    void release(DataPacket *packet);
    void renumber();

    Comport &port_;
    CommandHost &host_;
    UserPrompt &prompt_;
    std::vector<Trigger> list_;
};
