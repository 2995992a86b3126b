#include "support/x11/xorg_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/log_tail.h"

namespace ambrel_x11_test {
namespace {

constexpr char kXorg[] = "/usr/lib/xorg/Xorg";
constexpr char kDummyDriver[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
constexpr int kFirstDisplay = 90;
constexpr int kDisplaysTried = 40;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(10);

// One 1024 x 768 screen on the dummy driver; no input devices, no VT switch.
const char kConfig[] =
    "Section \"ServerFlags\"\n"
    "  Option \"AutoAddDevices\" \"false\"\n"
    "  Option \"AutoEnableDevices\" \"false\"\n"
    "  Option \"DontVTSwitch\" \"true\"\n"
    "EndSection\n"
    "Section \"Device\"\n"
    "  Identifier \"dummy\"\n"
    "  Driver \"dummy\"\n"
    "  VideoRam 16384\n"
    "EndSection\n"
    "Section \"Monitor\"\n"
    "  Identifier \"monitor\"\n"
    "  HorizSync 5.0-1000.0\n"
    "  VertRefresh 5.0-200.0\n"
    "EndSection\n"
    "Section \"Screen\"\n"
    "  Identifier \"screen\"\n"
    "  Device \"dummy\"\n"
    "  Monitor \"monitor\"\n"
    "  DefaultDepth 24\n"
    "  SubSection \"Display\"\n"
    "    Depth 24\n"
    "    Modes \"1024x768\"\n"
    "  EndSubSection\n"
    "EndSection\n";

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool DisplayFree(int number) {
    const std::string n = std::to_string(number);
    return !Exists("/tmp/.X11-unix/X" + n) && !Exists("/tmp/.X" + n + "-lock");
}

// Xorg writes its process id into the lock file: the server that answers is ours.
bool LockHeldBy(int number, pid_t pid) {
    std::ifstream in("/tmp/.X" + std::to_string(number) + "-lock");
    long holder = 0;
    return static_cast<bool>(in >> holder) && holder == static_cast<long>(pid);
}

bool Connects(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace

bool XorgServer::Installed() { return Exists(kXorg) && Exists(kDummyDriver); }

bool XorgServer::Start(std::string* why) {
    folder_.Write("xorg.conf", std::string(kConfig));
    folder_.MakeFolder("xorg.conf.d");
    // Another suite may take the same number between our look and Xorg's lock.
    for (int number = kFirstDisplay; number < kFirstDisplay + kDisplaysTried; ++number) {
        if (!DisplayFree(number)) continue;
        bool taken = false;
        if (StartOn(number, why, &taken)) return true;
        if (!taken) return false;
    }
    *why = "no free display number from :" + std::to_string(kFirstDisplay);
    return false;
}

bool XorgServer::StartOn(int number, std::string* why, bool* taken) {
    const std::string name = ":" + std::to_string(number);
    const std::string log = folder_.At("Xorg." + std::to_string(number) + ".log");
    const std::string out = folder_.At("Xorg." + std::to_string(number) + ".out");
    const std::string config = folder_.At("xorg.conf");
    const std::string configDir = folder_.At("xorg.conf.d");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = "fork failed";
        return false;
    }
    if (pid == 0) {
        // Xorg must not outlive a test process that crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        const int sink = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (sink >= 0) {
            ::dup2(sink, STDOUT_FILENO);
            ::dup2(sink, STDERR_FILENO);
        }
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        std::vector<const char*> argv = {kXorg, name.c_str(), "-config", config.c_str(),
                                         "-configdir", configDir.c_str(), "-logfile", log.c_str(),
                                         "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"};
        if (!authority_.empty()) {
            argv.push_back("-auth");
            argv.push_back(authority_.c_str());
        }
        argv.push_back(nullptr);
        ::execv(kXorg, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            const std::string said = ambrel_test::LogTail(out, 30) + ambrel_test::LogTail(log, 10);
            *taken = said.find("already active") != std::string::npos ||
                     said.find("Cannot establish any listening sockets") != std::string::npos;
            *why = "Xorg on " + name + " stopped at once:\n" + said;
            return false;
        }
        if (LockHeldBy(number, pid) && Connects(name)) {
            pid_ = pid;
            number_ = number;
            name_ = name;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    *why = "Xorg on " + name + " took no connection in time:\n" + ambrel_test::LogTail(log, 20);
    return false;
}

void XorgServer::Pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void XorgServer::Resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void XorgServer::Stop() {
    if (pid_ <= 0) return;
    Resume();  // a stopped server would not take the SIGTERM
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // A killed server leaves its lock and socket behind.
        const std::string n = std::to_string(number_);
        ::unlink(("/tmp/.X" + n + "-lock").c_str());
        ::unlink(("/tmp/.X11-unix/X" + n).c_str());
    }
    pid_ = -1;
}

int UnusedDisplayNumber(int after) {
    for (int number = after + 1; number < after + 1000; ++number) {
        if (DisplayFree(number)) return number;
    }
    return -1;
}

}  // namespace ambrel_x11_test
