#include "x11/silent_display.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "support/x11/xorg_server.h"

namespace ambrel_x11_test {
namespace {

constexpr int kFirstNumber = 150;
// Below the numbers the tests take as absent (from 300 on): a silent display
// there would answer another test's "no X display" with a hang.
constexpr int kLastNumber = 249;

socklen_t UnixAddress(const std::string& path, bool abstract, sockaddr_un* at) {
    *at = sockaddr_un();
    at->sun_family = AF_UNIX;
    const size_t skip = abstract ? 1 : 0;
    std::memcpy(at->sun_path + skip, path.data(), path.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
}

bool ListenUnix(int fd, const std::string& path, bool abstract, int queue) {
    sockaddr_un at;
    const socklen_t length = UnixAddress(path, abstract, &at);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&at), length) == 0 && ::listen(fd, queue) == 0;
}

// Connects until the listener's queue refuses more; the last socket that
// got in stays open in *filler.
bool FillQueue(const std::string& path, int* filler) {
    sockaddr_un at;
    const socklen_t length = UnixAddress(path, true, &at);
    for (int tries = 0; tries < 16; ++tries) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), length) != 0) {
            ::close(fd);
            return errno == EAGAIN && *filler >= 0;
        }
        if (*filler >= 0) ::close(*filler);  // a closed one still holds its place
        *filler = fd;
    }
    return false;
}

}  // namespace

SilentDisplay::~SilentDisplay() {
    if (fd_ >= 0) ::close(fd_);
    if (filler_ >= 0) ::close(filler_);
    if (!socketFile_.empty()) ::unlink(socketFile_.c_str());
    if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
}

bool SilentDisplay::Listen(SilentKind kind, std::string* why) {
    for (int after = kFirstNumber; after < kLastNumber; ++after) {
        const int number = UnusedDisplayNumber(after);
        if (number < 0 || number > kLastNumber) break;
        after = number;
        const std::string n = std::to_string(number);
        if (kind == SilentKind::kTcpLoopback) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at = {};
            at.sin_family = AF_INET;
            at.sin_port = htons(uint16_t(6000 + number));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                ::listen(fd_, 8) == 0) {
                number_ = number;
                name_ = "127.0.0.1:" + n;
                return true;
            }
        } else {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string path = "/tmp/.X11-unix/X" + n;
            const bool abstract = kind != SilentKind::kSocketFile;
            const bool full = kind == SilentKind::kFullQueue;
            if (ListenUnix(fd_, path, abstract, full ? 0 : 8) && (!full || FillQueue(path, &filler_))) {
                number_ = number;
                name_ = ":" + n;
                if (!abstract) socketFile_ = path;
                // Held as an X server holds it, so no suite's Xorg starts on it.
                lockFile_ = "/tmp/.X" + n + "-lock";
                std::ofstream lock(lockFile_);
                char pid[16];
                std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
                lock << pid;
                return true;
            }
        }
        ::close(fd_);
        fd_ = -1;
        if (filler_ >= 0) ::close(filler_);
        filler_ = -1;
    }
    *why = "no display number to listen on";
    return false;
}

}  // namespace ambrel_x11_test
