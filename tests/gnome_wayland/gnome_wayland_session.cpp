#include "gnome_wayland/gnome_wayland_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/desktop/private_bus.h"
#include "support/log_tail.h"

namespace ambrel_gnome_wayland_test {
namespace {

using ambrel_desktop_test::BusNameOwned;
using ambrel_desktop_test::ChildStart;
using ambrel_desktop_test::ColordHasDevice;
using ambrel_desktop_test::SessionChild;
using ambrel_desktop_test::WaitForSession;

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kColord[] = "/usr/libexec/colord";
// The device mutter 43 makes in colord for the test monitor manager's one
// monitor: "xrandr-" and its vendor, product and serial (measured).
constexpr char kMonitorDeviceId[] = "xrandr-MetaProduct's Inc.-MetaMonitor-0x1234560";
// Measured here (as root, Debian 12: Xvfb 21.1, dbus 1.14, colord 1.4.6,
// mutter 43.8): the whole session is up in about a second. The limit leaves
// room for a slow machine.

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string GnomeWaylandSession::Missing() {
    if (std::string(AMBREL_MUTTER_TEST_COMPOSITOR).empty()) {
        return "mutter's test library, found when the build was configured (packages "
               "libmutter-test-11 and libmutter-11-dev)";
    }
    if (!Exists(kXvfb)) return "Xvfb (package xvfb)";
    if (!Exists(kDbusDaemon)) return "dbus-daemon (package dbus-daemon)";
    if (!Exists(kColord)) return "colord (package colord)";
    if (::geteuid() != 0) return "root, for colord's private database folder";
    return "";
}

std::string GnomeWaylandSession::IccFolder() const { return folder_.At("home/.local/share/icc"); }

std::string GnomeWaylandSession::Log(const std::string& piece) const {
    return ambrel_test::LogTail(folder_.At(piece + ".log"), 30);
}

bool GnomeWaylandSession::StartX(std::string* why) {
    // Xvfb picks a free display number itself and writes it when it takes
    // connections.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        *why = "no pipe for Xvfb";
        return false;
    }
    ChildStart start;
    start.argv = {kXvfb, "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-screen", "0",
                  "1024x768x24", "-noreset"};
    start.log = folder_.At("xvfb.log");
    start.inheritedFd = ready[1];
    const bool started = xvfb_.Start(start);
    ::close(ready[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + ambrel_desktop_test::kSessionStartTimeout;
    while (started && std::chrono::steady_clock::now() < deadline) {
        pollfd wait = {ready[0], POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        *why = "Xvfb did not start:\n" + Log("xvfb");
        return false;
    }
    xDisplay_ = ":" + number;
    return true;
}

bool GnomeWaylandSession::StartBus(const std::string& name, SessionChild* child,
                                   std::string* address, std::string* why) {
    const std::string socket = folder_.At(name + ".socket");
    folder_.Write(name + ".conf", ambrel_desktop_test::PrivateBusConfig(socket));
    ChildStart start;
    start.argv = {kDbusDaemon, "--config-file=" + folder_.At(name + ".conf"), "--nofork"};
    start.log = folder_.At(name + ".log");
    *address = "unix:path=" + socket;
    const std::string bus = *address;
    if (child->Start(start) && WaitForSession([&] { return BusNameOwned(bus, "org.freedesktop.DBus"); },
                                       [&] { return child->Running(); })) {
        return true;
    }
    *why = "dbus-daemon (" + name + ") did not start:\n" + Log(name);
    return false;
}

bool GnomeWaylandSession::StartServices(std::string* why) {
    for (const char* folder : {"home/.local/share/icc", "home/.local/state", "home/.config",
                               "home/.cache", "runtime", "colord-db/icc"}) {
        folder_.MakeFolder(folder);
    }
    ::chmod(folder_.At("runtime").c_str(), 0700);
    if (!StartX(why)) return false;
    environment_ = {
        {"WAYLAND_DISPLAY", kWaylandDisplay},
        {"HOME", folder_.At("home")},
        {"XDG_DATA_HOME", folder_.At("home/.local/share")},
        {"XDG_STATE_HOME", folder_.At("home/.local/state")},
        {"XDG_CONFIG_HOME", folder_.At("home/.config")},
        {"XDG_CACHE_HOME", folder_.At("home/.cache")},
        {"XDG_RUNTIME_DIR", folder_.At("runtime")},
        {"XDG_SESSION_TYPE", "wayland"},
        // mutter's settings from their defaults, never a developer's dconf.
        {"GSETTINGS_BACKEND", "memory"},
    };
    if (!StartBus("system-bus", &systemBusDaemon_, &systemBus_, why) ||
        !StartBus("session-bus", &sessionBusDaemon_, &sessionBus_, why)) {
        return false;
    }
    environment_.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", systemBus_);
    environment_.emplace_back("DBUS_SESSION_BUS_ADDRESS", sessionBus_);

    ChildStart start;
    start.argv = {kColord, "--verbose"};
    start.environment = environment_;
    start.log = folder_.At("colord.log");
    start.colordDatabase = folder_.At("colord-db");
    if (colord_.Start(start) &&
        WaitForSession([&] { return BusNameOwned(systemBus_, "org.freedesktop.ColorManager"); },
                [&] { return colord_.Running(); })) {
        return true;
    }
    *why = "colord did not start:\n" + Log("colord");
    return false;
}

bool GnomeWaylandSession::StartCompositor(std::string* why) {
    ChildStart start;
    start.argv = {AMBREL_MUTTER_TEST_COMPOSITOR};
    start.environment = environment_;
    // The compositor alone nests on the X server; the session's programs
    // see only Wayland.
    start.environment.emplace_back("DISPLAY", xDisplay_);
    start.log = folder_.At("mutter.log");
    const std::string socket = folder_.At(std::string("runtime/") + kWaylandDisplay);
    if (mutter_.Start(start) &&
        WaitForSession(
            [&] {
                return Exists(socket) &&
                       BusNameOwned(sessionBus_, "org.gnome.Mutter.DisplayConfig") &&
                       ColordHasDevice(systemBus_, kMonitorDeviceId);
            },
            [&] { return mutter_.Running() && colord_.Running(); })) {
        return true;
    }
    *why = "mutter did not come up with its monitor in colord:\n" + Log("mutter") + "colord:\n" +
           Log("colord");
    return false;
}

void GnomeWaylandSession::Stop() {
    mutter_.Stop();
    colord_.Stop();
    sessionBusDaemon_.Stop();
    systemBusDaemon_.Stop();
    xvfb_.Stop();
}

}  // namespace ambrel_gnome_wayland_test
