// RandR's notify events for a long-running caller: it selects them once,
// polls the connection's descriptor with its own timers, and drains what
// arrived when the descriptor is readable (or before it sleeps).
#pragma once

#include "platform/x11/session.h"

namespace ambrel_platform {

// Asks for output, CRTC and output property change notifications on the
// default screen's root window; false when the server refused or the
// connection broke.
bool SelectOutputChanges(XSession& session);

// The connection's descriptor to poll for readability; -1 when closed.
int ConnectionDescriptor(const XSession& session);

struct OutputChanges {
    bool outputs = false;     // an output or CRTC changed: list the outputs again
    bool properties = false;  // an output property changed (an _ICC_PROFILE, say)
    bool lost = false;        // the connection broke; open a new session
};

// Takes every event already received or waiting on the socket, without
// blocking, and says what they changed. Events other calls read in along
// with their replies count too, so drain before each sleep, not only when
// the descriptor polls readable.
OutputChanges DrainOutputChanges(XSession& session);

}  // namespace ambrel_platform
