#include "cli/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace ambrel_tool {
namespace {

bool OwnRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

int OpenOwnLockFile(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        *why = "the lock file " + path + " cannot be opened: " + std::strerror(errno);
        return -1;
    }
    if (!OwnRegularFile(fd)) {
        ::close(fd);
        *why = "the lock file " + path + " is not a file of this user's";
        return -1;
    }
    return fd;
}

int OpenHeldLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    // A shared lock refused only while another process holds the exclusive one.
    if (OwnRegularFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fd;
    ::close(fd);
    return -1;
}

std::string LockNamePart(std::string name) {
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') c = '_';
    }
    return name;
}

}  // namespace ambrel_tool
