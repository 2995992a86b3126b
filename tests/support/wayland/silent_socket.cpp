#include "support/wayland/silent_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace ambrel_test {

// The kernel completes each connection into the listen queue: the client is
// connected, and nothing ever reads or answers it.
SilentSocket::SilentSocket() : path_(folder_.At("wayland-silent")) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0) {
        throw std::runtime_error("cannot listen at " + path_);
    }
}

SilentSocket::~SilentSocket() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ambrel_test
