// `ambrel run` started in the background as a user starts it, its standard
// streams in files, and a wait for a condition with a deadline.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "support/tool_runner.h"

namespace ambrel_x11_test {

class RunningTool {
public:
    explicit RunningTool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {ambrel_cli_test::ToolPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = ambrel_cli_test::StartProgram(argv, folder_.At("out"), folder_.At("err"));
    }
    ~RunningTool() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit code, or -1 when it has not ended in time (it is killed then).
    int Wait(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string Err() const { return ambrel_cli_test::ReadFileBytes(folder_.At("err")); }

private:
    ambrel_test::TempFolder folder_;
    pid_t pid_ = -1;
};

// Polls until the condition holds or the time is up.
inline bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace ambrel_x11_test
