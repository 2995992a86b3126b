// One `ambrel run` per display, held two ways for the life of the process:
// an exclusive lock on a file in $XDG_RUNTIME_DIR (else /tmp, named for the
// user) holding the holder's process id, and an X selection per screen
// (_AMBREL_RUN_S0) on a connection of the lock's own, whose owner window
// carries the same id. The file stops a second run of the same user's
// environment before it touches the display; the selection stops one of
// any other environment (another XDG_RUNTIME_DIR, none), and goes with the
// connection when the run ends, a crash included.
#pragma once

#include <memory>
#include <string>

namespace ambrel_platform {
class XSession;
}

namespace ambrel_tool {

class RunLock {
public:
    RunLock();
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock for the display (":0", ":0.1" and "unix:0" are one
    // display), then its screen's selection on the display DISPLAY names;
    // false with one line saying why: another run holds either (its process
    // named), or the file or the selection cannot be had. A server that
    // refuses the selection's requests (an untrusted connection) is said
    // on standard error, and the file alone holds.
    bool Take(const std::string& display, std::string* why);
    // The file alone (no X display asked), for a process that only checks
    // the file's rule.
    bool TakeFile(const std::string& display, std::string* why);

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<ambrel_platform::XSession> claim_;  // the selection lives as long as it does
};

// The part of a display name that names the server: "host:N" without the
// screen, "unix:" and "localhost" folded away, '/' made safe for a file name.
std::string DisplayLockName(const std::string& display);
// The screen a display name asks for: ":0.1" is 1, ":0" is 0.
int DisplayScreen(const std::string& display);
// The lock file's path for a display in this environment.
std::string RunLockPath(const std::string& display);
// The selection a run on the display holds.
std::string RunSelectionName(const std::string& display);

// The run on the display DISPLAY names, found through its screen's selection
// and, where no run holds that, this environment's lock file; on a Wayland
// session (WAYLAND_DISPLAY) the display's hold file. Never by a process's
// name.
struct RunningRun {
    long pid = 0;
    std::string display;     // as the X connection names it
    std::string statusPath;  // where it publishes what it shows
    std::string heldBy;      // "the selection _AMBREL_RUN_S0" or "the lock file PATH"
    bool wayland = false;    // display is WAYLAND_DISPLAY's
    // "X display :0", "Wayland display wayland-1".
    std::string DisplayText() const { return (wayland ? "Wayland display " : "X display ") + display; }
};
// True with the run found; false with one line when none runs there or the
// display cannot be asked.
bool FindRunningRun(RunningRun* run, std::string* why);

}  // namespace ambrel_tool
