#pragma once

#include "comms/events/HandlerChain.h"

// A line device's events, one chain per kind (see HandlerChain for the
// order). cancelled: the user cancelled in the call-progress window.
struct LineDeviceEvents {
    HandlerChain<> portOpened;
    HandlerChain<> connected;
    HandlerChain<> failed;
    HandlerChain<> portClosed;
    HandlerChain<> cancelled;
};
