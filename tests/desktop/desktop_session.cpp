#include "desktop/desktop_session.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/log_tail.h"

namespace ambrel_desktop_test {
namespace {

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kColord[] = "/usr/libexec/colord";
constexpr char kColordDatabase[] = "/var/lib/colord";
constexpr char kMutter[] = "/usr/bin/mutter";
// Measured here (as root, Debian 12: dbus 1.14, colord 1.4.6, mutter 43.8,
// other builds running beside): a whole session starts, serves a test and
// stops in 0.7 to 0.9 s; mutter has the display device xrandr-DUMMY0 in
// colord before its own name is on the session bus. The limits leave room
// for a slow machine.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(25);

// A bus that lets everyone do everything: the test's own, nobody else's.
std::string BusConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>custom</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

bool Exists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

// The test's own look at a bus: whether a name has an owner, and whether
// colord has the display device mutter creates for the dummy output.
sd_bus* OpenBus(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

bool NameOwned(const std::string& address, const char* name) {
    sd_bus* bus = OpenBus(address);
    if (bus == nullptr) return false;
    sd_bus_message* reply = nullptr;
    int has = 0;
    const bool asked = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply,
                                          "s", name) >= 0 &&
                       sd_bus_message_read(reply, "b", &has) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return asked && has != 0;
}

bool ColordHasDevice(const std::string& address, const std::string& id) {
    sd_bus* bus = OpenBus(address);
    if (bus == nullptr) return false;
    sd_bus_message* reply = nullptr;
    const bool found = sd_bus_call_method(bus, "org.freedesktop.ColorManager",
                                          "/org/freedesktop/ColorManager",
                                          "org.freedesktop.ColorManager", "FindDeviceById",
                                          nullptr, &reply, "s", id.c_str()) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return found;
}

bool WaitFor(const std::function<bool()>& ready, const std::function<bool()>& alive) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        if (!alive()) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

}  // namespace

std::string DesktopSession::Missing() {
    if (!ambrel_x11_test::XorgServer::Installed()) {
        return "Xorg (xserver-xorg-core) or its dummy video driver (xserver-xorg-video-dummy)";
    }
    if (!Exists(kDbusDaemon)) return "dbus-daemon (package dbus-daemon)";
    if (!Exists(kColord)) return "colord (package colord)";
    if (!Exists(kMutter)) return "mutter (package mutter)";
    // colord keeps its database in a fixed folder; the session gives it a
    // private one through a mount namespace, which takes root.
    if (::geteuid() != 0) return "root, for colord's private database folder";
    return "";
}

std::string DesktopSession::IccFolder() const { return folder_.At("home/.local/share/icc"); }
std::string DesktopSession::StateFolder() const { return folder_.At("home/.local/state"); }

std::string DesktopSession::Log(const std::string& piece) const {
    return ambrel_test::LogTail(folder_.At(piece + ".log"), 30);
}

pid_t DesktopSession::Spawn(const std::string& name, const std::vector<std::string>& argv,
                            bool privateColordDb) {
    std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    for (const auto& [key, value] : environment_) env.push_back(key + "=" + value);
    std::vector<char*> args, envp;
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = folder_.At(name + ".log");
    const std::string database = folder_.At("colord-db");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The session must not outlive a test process that crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int sink = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (sink >= 0) {
        ::dup2(sink, STDOUT_FILENO);
        ::dup2(sink, STDERR_FILENO);
    }
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    if (privateColordDb) {
        // The machine's own colord database stays untouched, and no run
        // inherits the device-to-profile mapping of an earlier one.
        // The package's install makes the folder; a machine without it gets
        // it here, as the mount needs a place.
        ::mkdir(kColordDatabase, 0755);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(database.c_str(), kColordDatabase, nullptr, MS_BIND, nullptr) != 0) {
            ::perror("private colord database");
            ::_exit(126);
        }
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

bool DesktopSession::Running(const Child& child) {
    return child.pid > 0 && ::waitpid(child.pid, nullptr, WNOHANG) == 0;
}

void DesktopSession::StopChild(Child& child) {
    if (child.pid <= 0) return;
    ::kill(child.pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        const pid_t r = ::waitpid(child.pid, nullptr, WNOHANG);
        ended = r == child.pid || r < 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
    child.pid = -1;
}

bool DesktopSession::StartBus(const std::string& name, std::string* address, std::string* why) {
    const std::string socket = folder_.At(name + ".socket");
    folder_.Write(name + ".conf", BusConfig(socket));
    Child& child = name == "system-bus" ? systemBusDaemon_ : sessionBusDaemon_;
    child.name = name;
    child.pid = Spawn(name, {kDbusDaemon, "--config-file=" + folder_.At(name + ".conf"), "--nofork"},
                      false);
    *address = "unix:path=" + socket;
    const std::string bus = *address;
    if (WaitFor([&] { return NameOwned(bus, "org.freedesktop.DBus"); },
                [&] { return Running(child); })) {
        return true;
    }
    *why = "dbus-daemon (" + name + ") did not start:\n" + Log(name);
    return false;
}

bool DesktopSession::StartColord(std::string* why) {
    folder_.MakeFolder("colord-db/icc");
    colord_.name = "colord";
    colord_.pid = Spawn("colord", {kColord, "--verbose"}, true);
    if (WaitFor([&] { return NameOwned(systemBus_, "org.freedesktop.ColorManager"); },
                [&] { return Running(colord_); })) {
        return true;
    }
    *why = "colord did not start:\n" + Log("colord");
    return false;
}

bool DesktopSession::StartMutter(std::string* why) {
    mutter_.name = "mutter";
    mutter_.pid = Spawn("mutter", {kMutter, "--x11", "--replace", "--sm-disable"}, false);
    if (WaitFor(
            [&] {
                return NameOwned(sessionBus_, "org.gnome.Mutter.DisplayConfig") &&
                       ColordHasDevice(systemBus_, "xrandr-DUMMY0");
            },
            [&] { return Running(mutter_) && Running(colord_); })) {
        return true;
    }
    *why = "mutter did not create the display device in colord:\n" + Log("mutter") +
           "colord:\n" + Log("colord");
    return false;
}

bool DesktopSession::Start(std::string* why) {
    if (!xorg_.Start(why)) return false;
    for (const char* folder : {"home/.local/share/icc", "home/.local/state", "home/.config",
                               "home/.cache", "runtime"}) {
        folder_.MakeFolder(folder);
    }
    ::chmod(folder_.At("runtime").c_str(), 0700);
    environment_ = {
        {"DISPLAY", xorg_.name()},
        {"HOME", folder_.At("home")},
        {"XDG_DATA_HOME", folder_.At("home/.local/share")},
        {"XDG_STATE_HOME", folder_.At("home/.local/state")},
        {"XDG_CONFIG_HOME", folder_.At("home/.config")},
        {"XDG_CACHE_HOME", folder_.At("home/.cache")},
        {"XDG_RUNTIME_DIR", folder_.At("runtime")},
        // mutter's settings from their defaults, never a developer's dconf.
        {"GSETTINGS_BACKEND", "memory"},
    };
    if (!StartBus("system-bus", &systemBus_, why)) return false;
    if (!StartBus("session-bus", &sessionBus_, why)) return false;
    environment_.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", systemBus_);
    environment_.emplace_back("DBUS_SESSION_BUS_ADDRESS", sessionBus_);
    return StartColord(why) && StartMutter(why);
}

void DesktopSession::StopColord() { StopChild(colord_); }
void DesktopSession::StopMutter() { StopChild(mutter_); }

void DesktopSession::Stop() {
    StopChild(mutter_);
    StopChild(colord_);
    StopChild(sessionBusDaemon_);
    StopChild(systemBusDaemon_);
    xorg_.Stop();
}

}  // namespace ambrel_desktop_test
