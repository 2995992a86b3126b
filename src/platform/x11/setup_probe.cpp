#include "platform/x11/setup_probe.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace ambrel_platform {
namespace {

constexpr uint16_t kProtocolMajor = 11;
constexpr uint8_t kSetupFailed = 0;
constexpr uint8_t kSetupSuccess = 1;
constexpr uint8_t kSetupAuthenticate = 2;

// Waits for the socket to be ready for events, up to the deadline.
bool Ready(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

void Append16(std::string* bytes, uint16_t v) {
    char two[2];
    std::memcpy(two, &v, 2);  // in the byte order the first byte names
    bytes->append(two, 2);
}

void AppendPadded(std::string* bytes, const std::string& s) {
    bytes->append(s);
    bytes->append((4 - s.size() % 4) % 4, '\0');
}

}  // namespace

SetupAnswer ProbeSetup(int fd, const XAuthCookie* cookie,
                       std::chrono::steady_clock::time_point deadline) {
    const uint16_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    std::string request;
    request += first == 1 ? 'l' : 'B';
    request += '\0';
    Append16(&request, kProtocolMajor);
    Append16(&request, 0);
    Append16(&request, static_cast<uint16_t>(cookie != nullptr ? cookie->name.size() : 0));
    Append16(&request, static_cast<uint16_t>(cookie != nullptr ? cookie->data.size() : 0));
    Append16(&request, 0);
    if (cookie != nullptr) {
        AppendPadded(&request, cookie->name);
        AppendPadded(&request, cookie->data);
    }
    size_t sent = 0;
    while (sent < request.size()) {
        if (!Ready(fd, POLLOUT, deadline)) return SetupAnswer::kSilent;
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return SetupAnswer::kBroken;
        sent += static_cast<size_t>(n);
    }
    for (;;) {
        if (!Ready(fd, POLLIN, deadline)) return SetupAnswer::kSilent;
        uint8_t status = 0;
        const ssize_t n = ::recv(fd, &status, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return SetupAnswer::kBroken;
        if (status == kSetupSuccess) return SetupAnswer::kAccepted;
        if (status == kSetupFailed || status == kSetupAuthenticate) return SetupAnswer::kRefused;
        return SetupAnswer::kBroken;
    }
}

}  // namespace ambrel_platform
