// The socket to the X server that DISPLAY names, connected where libxcb
// would connect it (the abstract and the file socket of /tmp/.X11-unix,
// else TCP port 6000 + n), within a deadline: the connection is ours from
// its first byte, so no wait on the server is left without a bound.
#pragma once

#include <chrono>
#include <string>

#include "platform/x11/xauthority.h"

namespace ambrel_platform {

// [protocol/]host:display[.screen]
struct DisplayAddress {
    std::string protocol;  // before a '/', empty when none is given
    std::string host;      // empty (or "unix") for the local sockets
    int display = 0;
    int screen = 0;
};

// False for a form libxcb does not read either.
bool ParseDisplayName(const std::string& name, DisplayAddress* address);

enum class DisplaySocket {
    kConnected,
    kSilent,     // the connect itself did not finish by the deadline
    kUnreached,  // nothing takes connections there
    kNoMemory,
};

// Connects by the deadline; the caller owns the socket in *fd (-1 unless connected).
DisplaySocket ConnectDisplaySocket(const DisplayAddress& address,
                                   std::chrono::steady_clock::time_point deadline, int* fd);

// The cookie libxcb would present on this socket, from the authority file.
bool FindCookieFor(int fd, int display, XAuthCookie* cookie);

}  // namespace ambrel_platform
