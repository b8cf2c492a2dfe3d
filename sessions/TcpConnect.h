#pragma once

#include "comms/events/HandlerChain.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class ConnectionSteps;
class DataPacket;
struct SessionParts;

// Host names looked up this run and the addresses found, in order.
struct LookupHistory {
    QStringList hosts;
    QStringList addresses;
};

// TCP entries: a client connecting to a host (through the telnet firewall
// when it is in use) or a server waiting for one; the address look-up; and
// the line's connected and accepted events.
class TcpConnect : public QObject {
public:
    explicit TcpConnect(ConnectionSteps &steps, QObject *parent = nullptr);

    // The current entry as a client or as a server.
    void dialClient();
    void dialServer();
    // Connects the port as a TCP client to address and port (a number or a
    // service name).
    void DoAttempt(const QString &address, const QString &service);
    // Resolves host through the look-up window: the address, "0.0.0.0" when
    // it cannot be resolved, nothing when the user cancelled.
    std::optional<QString> Lookup(const QString &host);
    // The error box for a host that cannot be reached.
    void Showcant();
    // With the firewall in use the port goes to the firewall instead.
    void armFirewall();
    const LookupHistory &lookupHistory() const { return lookupHistory_; }

private:
    void firewallPrompt();
    void connected();
    void accepted();

    ConnectionSteps &steps_;
    SessionParts &parts_;
    std::vector<HandlerRegistration> handlers_;
    DataPacket *firePacket_ = nullptr;
    QString firewallHost_;
    QString firewallPort_;
    LookupHistory lookupHistory_;
};
