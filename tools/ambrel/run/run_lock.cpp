#include "run/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "cli/lock_file.h"
#include "cli/process_name.h"
#include "cli/terminal_text.h"
#include "platform/x11/screen_claim.h"
#include "platform/x11/session.h"
#include "run/run_status.h"
#include "run/wayland_hold.h"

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
    return LockNamePart(name);
}

int DisplayScreen(const std::string& display) {
    const size_t colon = display.rfind(':');
    const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos) return 0;
    const std::string digits = display.substr(dot + 1);
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(digits.c_str());
}

std::string RunLockPath(const std::string& display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/ambrel-run-" + DisplayLockName(display) + ".lock";
    }
    // /tmp is everyone's: the user's id in the name, and the checks in Take.
    return "/tmp/ambrel-run-" + std::to_string(::geteuid()) + "-" + DisplayLockName(display) + ".lock";
}

std::string RunSelectionName(const std::string& display) {
    return ambrel_platform::ScreenClaimName("_AMBREL_RUN", DisplayScreen(display));
}

RunLock::RunLock() = default;

RunLock::~RunLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool RunLock::Take(const std::string& display, std::string* why) {
    if (!TakeFile(display, why)) return false;
    auto session = std::make_unique<ambrel_platform::XSession>();
    std::string reason;
    if (!session->Open(&reason)) {
        *why = "the X display cannot be opened to claim " + RunSelectionName(display) + ": " + reason;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    const std::string selection = RunSelectionName(session->name());
    ambrel_platform::ScreenClaimHolder holder;
    const ambrel_platform::ScreenClaim claim = ambrel_platform::ClaimScreenSelection(
        *session, selection, static_cast<long>(::getpid()), RunStatusPath(session->name()), &holder, &reason);
    if (claim == ambrel_platform::ScreenClaim::kClaimed) {
        claim_ = std::move(session);
        return true;
    }
    if (claim == ambrel_platform::ScreenClaim::kRefused) {
        // Said, and the run goes on under the lock file alone, as a run on
        // such a connection always has.
        PrintLine(stderr, "ambrel run: " + reason + ": only the lock file " + path_ +
                              " keeps a second run off this display");
        std::fflush(stderr);
        return true;
    }
    ::close(fd_);
    fd_ = -1;
    if (claim == ambrel_platform::ScreenClaim::kFailed) {
        *why = "the selection " + selection + " cannot be claimed: " + reason;
        return false;
    }
    std::string who = "another process";
    if (holder.pid > 0) {
        who = "process " + std::to_string(holder.pid);
        const std::string name = ProcessName(holder.pid);
        if (!name.empty()) who += " (" + name + ")";
    }
    *why = "already running on X display " + session->name() + " as " + who + ", which holds the selection " +
           selection;
    return false;
}

bool RunLock::TakeFile(const std::string& display, std::string* why) {
    path_ = RunLockPath(display);
    const int fd = OpenOwnLockFile(path_, why);
    if (fd < 0) return false;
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

namespace {

// The pid in this environment's lock file for the display, when a process
// holds its lock; 0 when none does.
long LockHolder(const std::string& display) {
    const std::string path = RunLockPath(display);
    const int fd = OpenHeldLockFile(path);
    if (fd < 0) return 0;
    const long pid = std::strtol(ReadSmall(fd, 32).c_str(), nullptr, 10);
    ::close(fd);
    return pid > 0 ? pid : 0;
}

}  // namespace

// A run on a Wayland display holds that display's hold file (wayland_hold.h).
bool FindWaylandRun(const std::string& display, RunningRun* run, std::string* why) {
    WaylandHolder holder;
    if (!FindWaylandHolder(display, &holder) || holder.command != "run") {
        *why = WaylandHoldPath(display).empty()
                   ? "XDG_RUNTIME_DIR is not set: a run on Wayland display " + TerminalText(display) +
                         " cannot be looked for"
                   : "no ambrel run is running on Wayland display " + TerminalText(display) +
                         (holder.command == "set" ? " (" + WaylandHolderText(holder) + " holds its ramps)" : "");
        return false;
    }
    run->pid = holder.pid;
    run->display = display;
    run->statusPath = RunStatusPath(display);
    run->heldBy = "the lock file " + WaylandHoldPath(display);
    run->wayland = true;
    return true;
}

bool FindRunningRun(RunningRun* run, std::string* why) {
    *run = RunningRun();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') return FindWaylandRun(wayland, run, why);
    ambrel_platform::XSession session;
    std::string reason;
    if (!session.Open(&reason)) {
        *why = reason;
        return false;
    }
    run->display = session.name();
    const std::string selection = RunSelectionName(session.name());
    ambrel_platform::ScreenClaimHolder holder;
    if (!ambrel_platform::FindScreenSelectionHolder(session, selection, &holder, why)) return false;
    if (holder.window != 0) {
        if (holder.pid <= 0) {
            *why = "the selection " + selection + " on X display " + session.name() +
                   " is held by a window that names no process";
            return false;
        }
        run->pid = holder.pid;
        run->statusPath = holder.statusPath.empty() ? RunStatusPath(session.name()) : holder.statusPath;
        run->heldBy = "the selection " + selection;
        return true;
    }
    // A run that holds the file alone (it could not claim the selection yet).
    run->pid = LockHolder(session.name());
    if (run->pid > 0) {
        run->statusPath = RunStatusPath(session.name());
        run->heldBy = "the lock file " + RunLockPath(session.name());
        return true;
    }
    *why = "no ambrel run is running on X display " + session.name();
    return false;
}

}  // namespace ambrel_tool
