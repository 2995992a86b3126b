#include "support/desktop/session_child.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ambrel_desktop_test {
namespace {

constexpr char kColordDatabase[] = "/var/lib/colord";
constexpr auto kStopTimeout = std::chrono::seconds(10);

}  // namespace

bool WaitForSession(const std::function<bool()>& ready, const std::function<bool()>& alive) {
    const auto deadline = std::chrono::steady_clock::now() + kSessionStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        if (!alive()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool SessionChild::Start(const ChildStart& start) {
    Stop();
    std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    for (const auto& [key, value] : start.environment) env.push_back(key + "=" + value);
    std::vector<std::string> argv = start.argv;
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid > 0) {
        pid_ = pid;
        return true;
    }
    // The session must not outlive a test process that crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int sink = ::open(start.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (sink >= 0) {
        ::dup2(sink, STDOUT_FILENO);
        ::dup2(sink, STDERR_FILENO);
    }
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    if (start.inheritedFd >= 0) ::fcntl(start.inheritedFd, F_SETFD, 0);
    if (!start.colordDatabase.empty()) {
        // The machine's own colord database stays untouched, and no run
        // inherits the device-to-profile mapping of an earlier one. The
        // package's install makes the folder; a machine without it gets it
        // here, as the mount needs a place.
        ::mkdir(kColordDatabase, 0755);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(start.colordDatabase.c_str(), kColordDatabase, nullptr, MS_BIND, nullptr) != 0) {
            ::perror("private colord database");
            ::_exit(126);
        }
    }
    ::execve(args[0], args.data(), envp.data());
    ::perror(args[0]);
    ::_exit(127);
}

bool SessionChild::Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;  // reaped: never signal a pid that may be another's by now
    return false;
}

void SessionChild::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
        ended = r == pid_ || r < 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

}  // namespace ambrel_desktop_test
