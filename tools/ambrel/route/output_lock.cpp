#include "route/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cli/lock_file.h"
#include "cli/process_name.h"
#include "cli/user_files.h"
#include "screen/colord_state.h"

namespace ambrel_tool {
namespace {

using Clock = std::chrono::steady_clock;

// A set through colord holds the lock for 0.2 to 0.5 s here; polling costs
// a waiter nothing it would notice.
constexpr auto kPoll = std::chrono::milliseconds(10);

// The start of a small file (the holder's id, its name); empty on failure.
std::string ReadStart(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::string();
    char text[64];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

// "process 1234 (ambrel)", or "another process" when the file names none.
std::string Holder(const std::string& lockPath) {
    const long pid = std::strtol(ReadStart(lockPath).c_str(), nullptr, 10);
    if (pid <= 0) return "another process";
    const std::string name = ProcessName(pid);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

std::string Duration(std::chrono::milliseconds wait) {
    return wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s"
                                    : std::to_string(wait.count()) + " ms";
}

}  // namespace

bool OutputLock::Take(const std::string& output, std::chrono::milliseconds wait, std::string* why) {
    Release();
    busy_ = false;
    const std::string path = ColordLockPath(output);
    if (path.empty()) {
        *why = "no folder for the tool's state (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (!MakeFolders(path.substr(0, path.rfind('/')), why)) return false;
    const int fd = OpenOwnLockFile(path, why);
    if (fd < 0) return false;
    const auto deadline = Clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || Clock::now() >= deadline) {
            ::close(fd);
            busy_ = error == EWOULDBLOCK;
            *why = error != EWOULDBLOCK
                       ? "the lock file " + path + " cannot be locked: " + std::strerror(error)
                       : output + " is being changed through colord by " + Holder(path) +
                             " for more than " + Duration(wait) + " (it holds " + path +
                             "); nothing was changed";
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; only the holder's name would be missing.
    }
    fd_ = fd;
    return true;
}

void OutputLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace ambrel_tool
