#include "compositor/wayland_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "compositor/wayland_wait.h"

namespace ambrel_platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string Where(const WaylandSocketAddress& address) {
    if (address.display == address.path) return address.path;
    return address.display + " (" + address.path + ")";
}

}  // namespace

bool FindWaylandSocket(WaylandSocketAddress* address, std::string* why) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        if (why) *why = "no Wayland display: WAYLAND_DISPLAY is not set";
        return false;
    }
    address->display = display;
    if (display[0] == '/') {
        address->path = display;
    } else {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || runtime[0] == '\0') {
            if (why) {
                *why = std::string("no Wayland display: WAYLAND_DISPLAY is ") + display +
                       " but XDG_RUNTIME_DIR is not set";
            }
            return false;
        }
        address->path = std::string(runtime) + "/" + display;
    }
    if (address->path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (why) *why = "the Wayland display's socket path is too long: " + address->path;
        return false;
    }
    return true;
}

// A non-blocking connect: a listener whose queue is full refuses with EAGAIN
// until it accepts again, which is a compositor not answering, so it is
// tried again until the deadline.
WaylandSocket ConnectWaylandSocket(const WaylandSocketAddress& address, Clock::time_point deadline,
                                   int* fd, std::string* why) {
    *fd = -1;
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::memcpy(to.sun_path, address.path.c_str(), address.path.size() + 1);
    for (;;) {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) {
            if (why) *why = std::string("cannot make a socket: ") + std::strerror(errno);
            return WaylandSocket::kUnreached;
        }
        if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
            // libwayland's own sends and reads never block; the socket is
            // left as its own connect leaves it.
            const int flags = ::fcntl(s, F_GETFL);
            if (flags >= 0) ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
            *fd = s;
            return WaylandSocket::kConnected;
        }
        const int error = errno;
        ::close(s);
        if (error != EAGAIN && error != EINTR) {
            if (why) *why = "no Wayland compositor at " + Where(address) + ": " + std::strerror(error);
            return WaylandSocket::kUnreached;
        }
        const int left = PollTimeoutUntil(deadline);
        if (left == 0) return WaylandSocket::kSilent;
        ::poll(nullptr, 0, left < 10 ? left : 10);
    }
}

long WaylandPeerProcess(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return 0;
    return peer.pid > 0 ? static_cast<long>(peer.pid) : 0;
}

}  // namespace ambrel_platform
