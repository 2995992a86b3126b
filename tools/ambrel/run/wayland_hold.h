// A wlroots compositor keeps a client's ramps only while that client stays
// connected, so one ambrel process at a time holds a Wayland display's
// ramps: `set` in the foreground or `run`. The hold is an exclusive lock on
// a file in $XDG_RUNTIME_DIR keyed by WAYLAND_DISPLAY, holding the holder's
// process id and command, so that `reset` can name it and a new `set` can
// take over from an earlier one.
#pragma once

#include <string>

namespace ambrel_tool {

// The hold's file for a Wayland display in this session; empty when
// XDG_RUNTIME_DIR is unset (every Wayland session has one).
std::string WaylandHoldPath(const std::string& display);

struct WaylandHolder {
    long pid = 0;
    std::string command;  // "set", "run"
};

// The ambrel process holding the display's ramps; false when none does (or
// the file cannot be read).
bool FindWaylandHolder(const std::string& display, WaylandHolder* holder);

// "ambrel run (process 4711)".
std::string WaylandHolderText(const WaylandHolder& holder);

class WaylandHold {
public:
    WaylandHold() = default;
    ~WaylandHold();
    WaylandHold(const WaylandHold&) = delete;
    WaylandHold& operator=(const WaylandHold&) = delete;

    // Takes the hold as command. An earlier `ambrel set` holding it is asked
    // to end (SIGTERM: it lets go, and the compositor restores) and waited
    // for, 5 s at most, when takeOverSet; an `ambrel run` is never. False
    // with one line: no XDG_RUNTIME_DIR, the holder named, the file refused.
    bool Take(const std::string& display, const std::string& command, bool takeOverSet, std::string* why);

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace ambrel_tool
