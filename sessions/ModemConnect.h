#pragma once

#include "comms/events/HandlerChain.h"

#include <QObject>

#include <functional>
#include <vector>

class ConnectionSteps;
class DialQueue;
struct SessionParts;

// Modem entries on a COM port: the port opened and set up from the entry,
// the modem initialised, then dialled with retries or set to answer; the
// modem's and the dialler's events; and the hang-up.
class ModemConnect : public QObject {
public:
    // hangup ends the session (after the last attempt of a failed dial).
    ModemConnect(
        ConnectionSteps &steps, DialQueue &queue, std::function<void()> hangup, QObject *parent = nullptr);

    // The serial settings of the current entry on the port.
    void SetLine();
    void dial(bool answer);
    void hangup();
    // A dial waiting for the init string's answer is not made.
    void dropDialAfterInit() { dialAfterInit_ = false; }

private:
    // True when an init string was sent.
    bool InitTheModem();
    void dialFinished(bool connectedNow);
    void modemConnected();
    void modemLineSpeed(qint64 bps);
    void modemIsConnected();
    void modemConnectFailed();
    void modemCarrierLost();
    void modemCommandProcessed(int data);

    ConnectionSteps &steps_;
    DialQueue &queue_;
    SessionParts &parts_;
    std::function<void()> hangup_;
    std::vector<HandlerRegistration> handlers_;
    // The dial waits for the modem's answer to the init string.
    bool dialAfterInit_ = false;
};
