#include "run/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ambrel_tool {
namespace {

// Reads at most size - 1 bytes from the start of a file; empty on failure.
std::string ReadSmall(int fd, size_t size) {
    std::string text(size, '\0');
    const ssize_t got = ::pread(fd, &text[0], size - 1, 0);
    if (got <= 0) return std::string();
    text.resize(static_cast<size_t>(got));
    return text;
}

// The holder's name as the kernel keeps it (its first 15 characters).
std::string ProcessName(long pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string name = ReadSmall(fd, 64);
    ::close(fd);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    for (char& c : name) {
        if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    }
    return name;
}

}  // namespace

std::string DisplayLockName(const std::string& display) {
    const size_t colon = display.rfind(':');
    std::string host = colon == std::string::npos ? std::string() : display.substr(0, colon);
    std::string number = colon == std::string::npos ? display : display.substr(colon + 1);
    const size_t dot = number.find('.');
    if (dot != std::string::npos) number.resize(dot);
    // The local server, whichever way it is reached.
    if (host == "unix" || host == "localhost" || host == "127.0.0.1") host.clear();
    std::string name = (host.empty() ? "local" : host) + "-" + number;
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') c = '_';
    }
    return name;
}

RunLock::~RunLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool RunLock::Take(const std::string& display, std::string* why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        path_ = std::string(runtime) + "/ambrel-run-" + DisplayLockName(display) + ".lock";
    } else {
        // /tmp is everyone's: the user's id in the name, and the checks below.
        path_ = "/tmp/ambrel-run-" + std::to_string(::geteuid()) + "-" + DisplayLockName(display) + ".lock";
    }
    // No following a planted link, and only a file of our own.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        *why = "the lock file " + path_ + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        *why = "the lock file " + path_ + " is not a file of this user's";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const long pid = std::strtol(ReadSmall(fd, 32).c_str(), nullptr, 10);
        ::close(fd);
        if (error != EWOULDBLOCK) {
            *why = "the lock file " + path_ + " cannot be locked: " + std::strerror(error);
            return false;
        }
        std::string holder = "another process";
        if (pid > 0) {
            holder = "process " + std::to_string(pid);
            const std::string name = ProcessName(pid);
            if (!name.empty()) holder += " (" + name + ")";
        }
        *why = "already running on X display " + display + " as " + holder + ", which holds " + path_;
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; only the holder's name would be missing.
    }
    fd_ = fd;
    return true;
}

}  // namespace ambrel_tool
