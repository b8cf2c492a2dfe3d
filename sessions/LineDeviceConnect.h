#pragma once

#include "comms/events/HandlerChain.h"

#include <QObject>

#include <vector>

class ConnectionSteps;
class DialQueue;
struct SessionParts;

// Modem entries on a named line device: the device opens the port, dials
// or answers and closes the port itself; its events say how it went.
class LineDeviceConnect : public QObject {
public:
    LineDeviceConnect(ConnectionSteps &steps, DialQueue &queue, QObject *parent = nullptr);

    void dial(bool answer);
    void hangup();

private:
    void portOpened();
    void connected();
    void failed();
    void portClosed();
    void cancelled();

    ConnectionSteps &steps_;
    DialQueue &queue_;
    SessionParts &parts_;
    std::vector<HandlerRegistration> handlers_;
    bool disconnectSoundPlayed_ = false;
};
