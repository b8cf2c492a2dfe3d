#pragma once

#include "comms/events/HandlerChain.h"
#include "comms/line/LineSpec.h"

#include <QObject>

#include <vector>

class ConnectionSteps;
class TcpConnect;
struct SessionParts;

// Direct connections: a serial port or a TCP host chosen in the
// quick-connect dialogs, and a serial port named on the command line.
class QuickConnect : public QObject {
public:
    QuickConnect(ConnectionSteps &steps, TcpConnect &tcp, QObject *parent = nullptr);

    // Delay of the quick-connect init string, in ticks.
    static constexpr qint64 initStringTicks = 18;

    // A serial port opened from the command line (a COM number or a device
    // path); false when it cannot be opened (the reason is in the log).
    bool openDirect(const LineSpec &line);
    void DirectBtnClick();

private:
    bool quickSelect(int &kind);
    bool quickParameters();
    bool quickOpen(int kind);
    void initStringTimerFired(int handle);
    void removeInitStringTimer();

    ConnectionSteps &steps_;
    TcpConnect &tcp_;
    SessionParts &parts_;
    std::vector<HandlerRegistration> handlers_;
    int initStringTimer_ = 0;
    QString initString_;
};
