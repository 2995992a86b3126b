#include "wayland/user_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace ambrel_wayland_test {

namespace {

// In the child, before exec: only system calls from here on. A failure
// says which step and ends the child with 127.
[[noreturn]] void ChildFails(const char* step) {
    dprintf(STDERR_FILENO, "cannot start the program: %s: %s\n", step, strerror(errno));
    _exit(127);
}

// The shared folder's path inside the root, each of its folders in turn.
std::vector<std::string> FoldersInside(const std::string& root, const std::string& shared) {
    std::vector<std::string> folders;
    for (size_t slash = shared.find('/', 1);; slash = shared.find('/', slash + 1)) {
        folders.push_back(root + shared.substr(0, slash));
        if (slash == std::string::npos) break;
    }
    return folders;
}

void EnterRoot(const std::string& root, const std::string& shared, const std::vector<std::string>& folders) {
    if (unshare(CLONE_NEWNS) != 0) ChildFails("unshare");
    // Mounts made here stay in this namespace and go with the program.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ChildFails("mount private");
    for (const std::string& folder : folders) {
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) ChildFails("mkdir shared");
    }
    if (mount(shared.c_str(), folders.back().c_str(), nullptr, MS_BIND, nullptr) != 0) ChildFails("bind shared");
    if (mount("/dev", (root + "/dev").c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) ChildFails("bind /dev");
    if (mount("tmpfs", (root + "/dev/shm").c_str(), "tmpfs", 0, "mode=1777") != 0) ChildFails("mount /dev/shm");
    if (mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0) ChildFails("mount /proc");
    if (chroot(root.c_str()) != 0) ChildFails("chroot");
    if (chdir("/") != 0) ChildFails("chdir");
}

// The parent-death signal is not kept on every kernel (a test machine's
// may drop it), so one keeper process, started with the first program,
// kills whatever is left once this process has gone: it reads the pids
// started (+) and reaped (-) from a pipe whose end here closes with us.
int KeeperPipe() {
    static int writeEnd = -1;
    if (writeEnd >= 0) return writeEnd;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t keeper = fork();
    if (keeper < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (keeper == 0) {
        close(ends[1]);
        setpgid(0, 0);  // a Ctrl-C to the test's group leaves it to clean up
        // Nothing of the test's output held open: a runner waits for that.
        const int null = open("/dev/null", O_RDWR);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_IGN);
        std::vector<pid_t> left;
        int32_t message = 0;
        while (read(ends[0], &message, sizeof message) == sizeof message) {
            if (message > 0) left.push_back(message);
            for (size_t i = 0; message < 0 && i < left.size(); ++i) {
                if (left[i] == -message) left.erase(left.begin() + long(i));
            }
        }
        // Each program leads a process group of its own.
        for (pid_t pid : left) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        _exit(0);
    }
    close(ends[0]);
    writeEnd = ends[1];
    return writeEnd;
}

void TellKeeper(int32_t message) {
    const int fd = KeeperPipe();
    if (fd >= 0 && write(fd, &message, sizeof message) != sizeof message) {
        std::fprintf(stderr, "the suite's keeper of programs does not listen\n");
    }
}

}  // namespace

pid_t StartAs(const CompositorUser& user, const Launch& launch, const std::string& outPath,
              const std::string& errPath) {
    std::vector<std::string> argv = launch.argv, env = launch.env;
    std::vector<char*> args, envs;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envs.push_back(e.data());
    envs.push_back(nullptr);
    const pid_t parent = getpid();
    const std::vector<std::string> folders =
        launch.root.empty() ? std::vector<std::string>() : FoldersInside(launch.root, launch.shared);

    KeeperPipe();
    const pid_t pid = fork();
    if (pid > 0) {
        setpgid(pid, pid);  // as the child does, whichever comes first
        TellKeeper(pid);
    }
    if (pid != 0) return pid;
    // The child.
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    setpgid(0, 0);  // a signal to the test's group does not reach it
    if (!launch.root.empty()) EnterRoot(launch.root, launch.shared, folders);
    if (user.switched) {
        if (setgroups(0, nullptr) != 0) ChildFails("setgroups");
        if (setresgid(user.gid, user.gid, user.gid) != 0) ChildFails("setresgid");
        if (setresuid(user.uid, user.uid, user.uid) != 0) ChildFails("setresuid");
    }
    // Set after the change of user, which clears it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ChildFails("prctl");
    if (getppid() != parent) _exit(127);
    environ = envs.data();
    execvp(args[0], args.data());
    ChildFails(args[0]);
}

int WaitFor(pid_t pid, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            TellKeeper(-pid);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void KillNow(pid_t pid) {
    kill(pid, SIGKILL);
    if (waitpid(pid, nullptr, 0) == pid) TellKeeper(-pid);
}

ambrel_cli_test::ToolRun RunAs(const CompositorUser& user, const Launch& launch,
                               std::chrono::milliseconds within) {
    UserProgram program(user, launch);
    ambrel_cli_test::ToolRun run;
    run.exitCode = program.Wait(within);
    run.out = program.Out();
    run.err = program.Err();
    return run;
}

UserProgram::UserProgram(const CompositorUser& user, const Launch& launch) {
    pid_ = StartAs(user, launch, folder_.At("out"), folder_.At("err"));
    startedPid_ = pid_;
    started_ = pid_ > 0;
}

UserProgram::~UserProgram() {
    if (pid_ > 0) KillNow(pid_);
}

void UserProgram::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

bool UserProgram::Running() {
    if (pid_ <= 0) return false;
    const int code = WaitFor(pid_, std::chrono::milliseconds(0));
    if (code < 0) return true;
    exitCode_ = code;
    pid_ = -1;
    return false;
}

int UserProgram::Wait(std::chrono::milliseconds within) {
    if (pid_ <= 0) return exitCode_;
    const int code = WaitFor(pid_, within);
    if (code >= 0) {
        pid_ = -1;
        exitCode_ = code;
        return code;
    }
    KillNow(pid_);
    pid_ = -1;
    return -1;
}

}  // namespace ambrel_wayland_test
