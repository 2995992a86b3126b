// The socket to the Wayland compositor that WAYLAND_DISPLAY names, found
// the way libwayland finds it (an absolute path as it is, else a name in
// XDG_RUNTIME_DIR) and connected by a deadline, so that the connection is
// bounded from its first byte.
#pragma once

#include <chrono>
#include <string>

namespace ambrel_platform {

struct WaylandSocketAddress {
    std::string display;  // WAYLAND_DISPLAY as given
    std::string path;     // the socket's path
};

// False with the reason in why: WAYLAND_DISPLAY unset or empty, a name
// without XDG_RUNTIME_DIR, a path too long for a socket address.
bool FindWaylandSocket(WaylandSocketAddress* address, std::string* why);

enum class WaylandSocket {
    kConnected,
    kUnreached,  // nothing listens there (the reason says what the system said)
    kSilent,     // the listener took no connection by the deadline
};

// Connects by the deadline; the caller owns *fd (-1 unless connected).
WaylandSocket ConnectWaylandSocket(const WaylandSocketAddress& address,
                                   std::chrono::steady_clock::time_point deadline, int* fd,
                                   std::string* why);

// The process at the other end of a connected local socket, 0 when unknown.
long WaylandPeerProcess(int fd);

}  // namespace ambrel_platform
