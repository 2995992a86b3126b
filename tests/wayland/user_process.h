// Programs started as the suite's user with an environment of the test's
// choosing (nothing of the test's own leaks in: no DISPLAY), optionally in a
// chroot that sees one folder of the host. Each one is killed when the test
// process ends, however it ends, so no compositor outlives the suite.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "wayland/compositor_user.h"

namespace ambrel_wayland_test {

struct Launch {
    std::vector<std::string> argv;  // argv[0] looked up in the environment's PATH
    std::vector<std::string> env;   // NAME=VALUE, the whole environment
    // A chroot for the program ("" for none): in a mount namespace of its
    // own, with /proc, /dev and a /dev/shm, and the host folder shared
    // bound on inside (same path inside as on the host).
    std::string root;
    std::string shared;
};

// Starts the program as the user, its input /dev/null and its standard
// output and error in the two files; its process id, or -1.
pid_t StartAs(const CompositorUser& user, const Launch& launch, const std::string& outPath,
              const std::string& errPath);

// Waits for the process; its exit code (128 + signal when killed), or -1
// when it has not ended within the limit (it is left running then).
int WaitFor(pid_t pid, std::chrono::milliseconds within);
// SIGKILL and the wait for it.
void KillNow(pid_t pid);

// Runs the program to its end (killed after the limit, exit code -1 then).
ambrel_cli_test::ToolRun RunAs(const CompositorUser& user, const Launch& launch,
                               std::chrono::milliseconds within = std::chrono::seconds(30));

// A program left running while the test goes on (`set`, `run`): killed at
// the end of its scope if it is still there.
class UserProgram {
public:
    UserProgram(const CompositorUser& user, const Launch& launch);
    ~UserProgram();
    UserProgram(const UserProgram&) = delete;
    UserProgram& operator=(const UserProgram&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return startedPid_; }
    // False once it has ended (its exit code kept for Wait).
    bool Running();
    void Signal(int signal) const;
    // The exit code, or -1 when it has not ended in time (it is killed then).
    int Wait(std::chrono::milliseconds within);
    std::string Out() const { return ambrel_cli_test::ReadFileBytes(folder_.At("out")); }
    std::string Err() const { return ambrel_cli_test::ReadFileBytes(folder_.At("err")); }

private:
    ambrel_test::TempFolder folder_;
    pid_t pid_ = -1;
    pid_t startedPid_ = -1;
    bool started_ = false;
    int exitCode_ = -1;
};

}  // namespace ambrel_wayland_test
