#include "desktop/desktop_session.h"

#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/desktop/private_bus.h"
#include "support/log_tail.h"

namespace ambrel_desktop_test {
namespace {

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kColord[] = "/usr/libexec/colord";
constexpr char kMutter[] = "/usr/bin/mutter";
// Measured here (as root, Debian 12: dbus 1.14, colord 1.4.6, mutter 43.8,
// other builds running beside): a whole session starts, serves a test and
// stops in 0.7 to 0.9 s; mutter has the display device xrandr-DUMMY0 in
// colord before its own name is on the session bus. The limits
// (kSessionStartTimeout) leave room for a slow machine.

bool Exists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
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

bool DesktopSession::Spawn(SessionChild& child, const std::string& name, const std::vector<std::string>& argv,
                           bool privateColordDb) {
    ChildStart start;
    start.argv = argv;
    start.environment = environment_;
    start.log = folder_.At(name + ".log");
    if (privateColordDb) start.colordDatabase = folder_.At("colord-db");
    return child.Start(start);
}

bool DesktopSession::StartBus(const std::string& name, std::string* address, std::string* why) {
    const std::string socket = folder_.At(name + ".socket");
    folder_.Write(name + ".conf", PrivateBusConfig(socket));
    SessionChild& child = name == "system-bus" ? systemBusDaemon_ : sessionBusDaemon_;
    Spawn(child, name, {kDbusDaemon, "--config-file=" + folder_.At(name + ".conf"), "--nofork"}, false);
    *address = "unix:path=" + socket;
    const std::string bus = *address;
    if (WaitForSession([&] { return BusNameOwned(bus, "org.freedesktop.DBus"); },
                [&] { return child.Running(); })) {
        return true;
    }
    *why = "dbus-daemon (" + name + ") did not start:\n" + Log(name);
    return false;
}

bool DesktopSession::StartColord(std::string* why) {
    folder_.MakeFolder("colord-db/icc");
    Spawn(colord_, "colord", {kColord, "--verbose"}, true);
    if (WaitForSession([&] { return BusNameOwned(systemBus_, "org.freedesktop.ColorManager"); },
                [&] { return colord_.Running(); })) {
        return true;
    }
    *why = "colord did not start:\n" + Log("colord");
    return false;
}

bool DesktopSession::StartMutter(std::string* why) {
    Spawn(mutter_, "mutter", {kMutter, "--x11", "--replace", "--sm-disable"}, false);
    if (WaitForSession(
            [&] {
                return BusNameOwned(sessionBus_, "org.gnome.Mutter.DisplayConfig") &&
                       ColordHasDevice(systemBus_, "xrandr-DUMMY0");
            },
            [&] { return mutter_.Running() && colord_.Running(); })) {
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

void DesktopSession::StopColord() { colord_.Stop(); }
void DesktopSession::StopMutter() { mutter_.Stop(); }

void DesktopSession::Stop() {
    mutter_.Stop();
    colord_.Stop();
    sessionBusDaemon_.Stop();
    systemBusDaemon_.Stop();
    xorg_.Stop();
}

}  // namespace ambrel_desktop_test
