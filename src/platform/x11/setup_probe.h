// The first answer of an X server, read on a connection of our own before
// XCB is handed the one it keeps. When the server refuses the setup, libxcb
// writes the server's reason (bytes the server chose) straight to file
// descriptor 2, which belongs to the host; a refusal seen here first never
// reaches XCB.
#pragma once

#include <chrono>

#include "platform/x11/xauthority.h"

namespace ambrel_platform {

enum class SetupAnswer {
    kAccepted,
    kRefused,  // "failed" or "authenticate": the cookie, or the server's own rule
    kSilent,   // no answer by the deadline
    kBroken,   // the socket closed, or the answer is not one the protocol has
};

// Sends the setup request (with the cookie, when given) on the connected
// socket fd and reads the answer's status byte, by the deadline. The socket
// is spent: the caller closes it.
SetupAnswer ProbeSetup(int fd, const XAuthCookie* cookie,
                       std::chrono::steady_clock::time_point deadline);

}  // namespace ambrel_platform
