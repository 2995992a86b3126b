// One program of a test's desktop session (a bus, colord, a compositor, an X
// server): started with the session's environment and its output in a log
// file, killed with the test process if that dies first, and stopped with
// SIGTERM (SIGKILL after 10 s).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel_desktop_test {

struct ChildStart {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::pair<std::string, std::string>> environment;  // beside a fixed PATH
    std::string log;                 // standard output and error go there
    // colord keeps its database in a fixed folder: this one is bind-mounted
    // there in a mount namespace of the child's own (which takes root).
    std::string colordDatabase;
    // A descriptor the child keeps open (Xvfb's -displayfd), or -1.
    int inheritedFd = -1;
};

// A session's pieces start within this on a slow machine.
inline constexpr std::chrono::seconds kSessionStartTimeout{30};

// Waits until ready, while alive, kSessionStartTimeout at most; false when a
// piece died or the time ran out.
bool WaitForSession(const std::function<bool()>& ready, const std::function<bool()>& alive);

class SessionChild {
public:
    SessionChild() = default;
    ~SessionChild() { Stop(); }
    SessionChild(const SessionChild&) = delete;
    SessionChild& operator=(const SessionChild&) = delete;

    // False when the process could not be made.
    bool Start(const ChildStart& start);
    bool Running();
    void Stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace ambrel_desktop_test
