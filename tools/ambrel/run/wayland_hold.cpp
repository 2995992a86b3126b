#include "run/wayland_hold.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cli/lock_file.h"
#include "cli/process_name.h"

namespace ambrel_tool {
namespace {

constexpr auto kTakeOverWait = std::chrono::seconds(5);

WaylandHolder ReadHolder(int fd) {
    char text[64] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    WaylandHolder holder;
    if (got <= 0) return holder;
    char* end = nullptr;
    holder.pid = std::strtol(text, &end, 10);
    if (holder.pid <= 0 || end == nullptr || *end != ' ') return WaylandHolder();
    std::string command(end + 1);
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.back()))) command.pop_back();
    if (command != "set" && command != "run") return WaylandHolder();
    holder.command = command;
    return holder;
}

}  // namespace

std::string WaylandHoldPath(const std::string& display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return std::string();
    // "wayland-1" and its socket's whole path are one display.
    std::string folder(runtime);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = display;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos && name.compare(0, slash, folder) == 0 && slash == folder.size()) {
        name = name.substr(slash + 1);
    }
    return std::string(runtime) + "/ambrel-wayland-" + LockNamePart(name) + ".lock";
}

bool FindWaylandHolder(const std::string& display, WaylandHolder* holder) {
    const std::string path = WaylandHoldPath(display);
    if (path.empty()) return false;
    const int fd = OpenHeldLockFile(path);
    if (fd < 0) return false;
    *holder = ReadHolder(fd);
    ::close(fd);
    return holder->pid > 0;
}

std::string WaylandHolderText(const WaylandHolder& holder) {
    return "ambrel " + holder.command + " (process " + std::to_string(holder.pid) + ")";
}

WaylandHold::~WaylandHold() {
    if (fd_ >= 0) ::close(fd_);
}

bool WaylandHold::Take(const std::string& display, const std::string& command, bool takeOverSet,
                       std::string* why) {
    path_ = WaylandHoldPath(display);
    if (path_.empty()) {
        *why = "XDG_RUNTIME_DIR is not set: a Wayland session has one, and the lock that keeps one ambrel on "
               "Wayland display " + display + " lives there";
        return false;
    }
    const int fd = OpenOwnLockFile(path_, why);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kTakeOverWait;
    bool asked = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            *why = "the lock file " + path_ + " cannot be locked: " + std::strerror(error);
            return false;
        }
        const WaylandHolder holder = ReadHolder(fd);
        const bool earlierSet = holder.command == "set" && holder.pid > 0;
        if (!takeOverSet || !earlierSet || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            const std::string named = holder.pid > 0 ? WaylandHolderText(holder) : "another process";
            *why = named + " holds the ramps of Wayland display " + display +
                   (earlierSet && asked ? " and did not let go within 5 s" : "") +
                   (holder.command == "run" ? " (ambrel toggle shows the calibration; stopping it ends it)" : "");
            return false;
        }
        // Our own user's set (the file is ours): it lets go and exits 0.
        if (!asked && ProcessName(holder.pid) == "ambrel") ::kill(static_cast<pid_t>(holder.pid), SIGTERM);
        asked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string text = std::to_string(::getpid()) + " " + command + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        *why = "the lock file " + path_ + " cannot be written: " + std::strerror(errno);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace ambrel_tool
