// One `ambrel run` per display: an exclusive lock on a file in
// $XDG_RUNTIME_DIR (else /tmp, named for the user), held for the life of
// the process, holding the holder's process id.
#pragma once

#include <string>

namespace ambrel_tool {

class RunLock {
public:
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock for the display (":0", ":0.1" and "unix:0" are one
    // display); false with one line saying why: another run holds it (its
    // process named), or the file cannot be had.
    bool Take(const std::string& display, std::string* why);

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// The part of a display name that names the server: "host:N" without the
// screen, "unix:" and "localhost" folded away, '/' made safe for a file name.
std::string DisplayLockName(const std::string& display);

}  // namespace ambrel_tool
