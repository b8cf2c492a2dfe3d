#pragma once

#include "comms/events/HandlerChain.h"

// The modem's call events, one chain per kind (see HandlerChain for the
// order), raised after the modem's own signals have reached the dialler
// and the line device that drive it. A line device holds the Claim stage
// of the call events (connected, lineSpeed, answered, carrierLost) while it
// has the port: they are its own, and it reports them as its events.
// commandProcessed: data is the last byte of the result (see Modem).
struct ModemEvents {
    HandlerChain<> connected;
    // A call came up that no dial was waiting for.
    HandlerChain<> answered;
    HandlerChain<qint64> lineSpeed;
    HandlerChain<int> commandProcessed;
    // NO CARRIER while a call was up.
    HandlerChain<> carrierLost;
};
