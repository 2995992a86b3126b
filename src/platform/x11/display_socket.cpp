#include "platform/x11/display_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "platform/x11/xauthority.h"

namespace ambrel_platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSocketBase[] = "/tmp/.X11-unix/X";
constexpr int kTcpPortBase = 6000;

// [protocol/]host:display[.screen], read the way libxcb reads it.
bool Parse(const std::string& name, DisplayAddress* address) {
    std::string rest = name;
    const size_t slash = rest.rfind('/');
    if (slash != std::string::npos) {
        address->protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    address->host = rest.substr(0, colon);
    const char* number = rest.c_str() + colon + 1;
    char* end = nullptr;
    errno = 0;
    const long display = std::strtol(number, &end, 10);
    if (end == number || errno != 0 || display < 0 || display > 65535 - kTcpPortBase) return false;
    if (*end == '.') {
        const char* screen = end + 1;
        errno = 0;
        const long number = std::strtol(screen, &end, 10);
        if (end == screen || errno != 0 || number < 0 || number > 255) return false;
        address->screen = static_cast<int>(number);
    }
    if (*end != '\0') return false;
    address->display = static_cast<int>(display);
    return true;
}

int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Closes the socket on every way out.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

enum class Connected { kYes, kNo, kSilent };

// A non-blocking connect bounded by the deadline. A local listener whose
// queue is full refuses with EAGAIN until it accepts again: that is a
// server not answering, so it is tried until the deadline.
Connected ConnectBy(const sockaddr* to, socklen_t length, int family, Clock::time_point deadline,
                    Socket* s) {
    for (;;) {
        s->fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s->fd < 0) return Connected::kNo;
        if (::connect(s->fd, to, length) == 0) return Connected::kYes;
        const int error = errno;
        if (error == EINPROGRESS) break;
        ::close(s->fd);
        s->fd = -1;
        if (error != EAGAIN) return Connected::kNo;
        if (Remaining(deadline) == 0) return Connected::kSilent;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pollfd p = {s->fd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, Remaining(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return Connected::kSilent;
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0 || ::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return Connected::kNo;
    }
    return Connected::kYes;
}

Connected ConnectUnix(const std::string& path, bool abstract, Clock::time_point deadline,
                      Socket* s) {
    sockaddr_un to = {};
    to.sun_family = AF_UNIX;
    const size_t skip = abstract ? 1 : 0;
    if (path.size() + skip >= sizeof to.sun_path) return Connected::kNo;
    std::memcpy(to.sun_path + skip, path.data(), path.size());
    const socklen_t length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
    return ConnectBy(reinterpret_cast<const sockaddr*>(&to), length, AF_UNIX, deadline, s);
}

// Name resolution has its own bounds; only the connect and the answer
// are held to the deadline here.
Connected ConnectTcp(const DisplayAddress& address, Clock::time_point deadline, Socket* s) {
    const std::string& p = address.protocol;
    if (!p.empty() && p != "tcp" && p != "inet" && p != "inet6") return Connected::kNo;
    std::string host = address.host.empty() ? "localhost" : address.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    addrinfo hints = {};
    hints.ai_family = p == "inet6" ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kTcpPortBase + address.display);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return Connected::kNo;
    Connected result = Connected::kNo;
    for (addrinfo* a = found; a != nullptr && result != Connected::kYes; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        if (s->fd >= 0) ::close(s->fd);
        s->fd = -1;
        const Connected tried = ConnectBy(a->ai_addr, a->ai_addrlen, a->ai_family, deadline, s);
        if (tried != Connected::kNo) result = tried;
        if (result == Connected::kSilent) break;
    }
    ::freeaddrinfo(found);
    return result;
}

// The family and address the authority file files this connection under,
// as libxcb picks them: the host name for local and loopback connections.
bool AuthAddress(int fd, uint16_t* family, std::string* address) {
    sockaddr_storage peer = {};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    *family = kXAuthFamilyLocal;
    if (peer.ss_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            const uint8_t* v4 = a.s6_addr + 12;
            if (!(v4[0] == 127 && v4[1] == 0 && v4[2] == 0 && v4[3] == 1)) {
                *family = kXAuthFamilyInternet;
                address->assign(reinterpret_cast<const char*>(v4), 4);
                return true;
            }
        } else if (!IN6_IS_ADDR_LOOPBACK(&a)) {
            *family = kXAuthFamilyInternet6;
            address->assign(reinterpret_cast<const char*>(a.s6_addr), 16);
            return true;
        }
    } else if (peer.ss_family == AF_INET) {
        const in_addr& a = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        if (a.s_addr != htonl(INADDR_LOOPBACK)) {
            *family = kXAuthFamilyInternet;
            address->assign(reinterpret_cast<const char*>(&a.s_addr), 4);
            return true;
        }
    } else if (peer.ss_family != AF_UNIX) {
        return false;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return false;
    address->assign(host);
    return true;
}

}  // namespace

bool ParseDisplayName(const std::string& name, DisplayAddress* address) {
    try {
        *address = DisplayAddress();
        return Parse(name, address);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

DisplaySocket ConnectDisplaySocket(const DisplayAddress& address,
                                   std::chrono::steady_clock::time_point deadline, int* fd) {
    *fd = -1;
    try {
        Socket s;
        Connected connected = Connected::kNo;
        const bool local = (address.protocol.empty() || address.protocol == "unix") &&
                           (address.host.empty() || address.host == "unix");
        if (local) {
            const std::string path = kSocketBase + std::to_string(address.display);
            connected = ConnectUnix(path, true, deadline, &s);
            if (connected == Connected::kNo) connected = ConnectUnix(path, false, deadline, &s);
            if (connected == Connected::kNo && address.protocol.empty() && address.host.empty()) {
                connected = ConnectTcp(address, deadline, &s);
            }
        } else {
            connected = ConnectTcp(address, deadline, &s);
        }
        if (connected == Connected::kSilent) return DisplaySocket::kSilent;
        if (connected == Connected::kNo) return DisplaySocket::kUnreached;
        *fd = s.fd;
        s.fd = -1;
        return DisplaySocket::kConnected;
    } catch (const std::bad_alloc&) {
        return DisplaySocket::kNoMemory;
    }
}

bool FindCookieFor(int fd, int display, XAuthCookie* cookie) {
    uint16_t family = 0;
    std::string address;
    try {
        return AuthAddress(fd, &family, &address) &&
               FindXAuthCookie(family, address, display, cookie);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace ambrel_platform
