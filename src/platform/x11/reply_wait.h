// Waiting for the server's answer to one request, inside an XErrorTrap.
// The module reads the socket itself as it becomes readable instead of
// leaving the wait to XCB: where an allocation fails inside XCB the
// connection breaks and this wait ends at once, where XCB's own would go
// on until the watchdog's deadline.
#pragma once

#include <xcb/xcb.h>

#include "platform/x11/session.h"

namespace ambrel_platform {

// The reply to the request (to be freed with free()), or null with the
// server's error in *error (to be freed too) or the connection broken.
void* AwaitReply(XSession& session, unsigned int sequence, xcb_generic_error_t** error);

// For a request without a reply (sent checked): waits until the server has
// dealt with it; false when it refused it or the connection broke.
bool AwaitAccepted(XSession& session, unsigned int sequence);

}  // namespace ambrel_platform
