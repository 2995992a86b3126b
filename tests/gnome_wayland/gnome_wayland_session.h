// A GNOME on Wayland session for one test: an Xvfb for mutter's test context
// to nest on (no client of the session sees it), a private system bus with
// colord on it (as root, its database in a temporary folder), a private
// session bus, and mutter as the Wayland compositor (the test harness
// mutter_test_compositor), which makes colord's device of its monitor DP-1
// and registers the profiles of $XDG_DATA_HOME/icc. Everything is started
// and stopped here and dies with the test process.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/desktop/session_child.h"
#include "support/temp_folder.h"

namespace ambrel_gnome_wayland_test {

class GnomeWaylandSession {
public:
    GnomeWaylandSession() = default;
    ~GnomeWaylandSession() { Stop(); }
    GnomeWaylandSession(const GnomeWaylandSession&) = delete;
    GnomeWaylandSession& operator=(const GnomeWaylandSession&) = delete;

    // What is missing for a session here ("" when nothing): a program, the
    // harness (built only where mutter's test library is installed), or the
    // privilege colord's private database needs.
    static std::string Missing();

    // Starts the X server, the buses and colord; false with the reason.
    bool StartServices(std::string* why);
    // Starts the compositor and waits until its Wayland socket, its
    // DisplayConfig and colord's device of DP-1 are there.
    bool StartCompositor(std::string* why);
    bool Start(std::string* why) { return StartServices(why) && StartCompositor(why); }
    void Stop();

    // What a program of the session sees: WAYLAND_DISPLAY, the two bus
    // addresses, HOME and the XDG folders (all in the session's folder), and
    // no DISPLAY.
    const std::vector<std::pair<std::string, std::string>>& environment() const {
        return environment_;
    }
    const std::string& systemBus() const { return systemBus_; }
    const std::string& sessionBus() const { return sessionBus_; }
    // $XDG_DATA_HOME/icc.
    std::string IccFolder() const;
    const ambrel_test::TempFolder& folder() const { return folder_; }
    // The last lines of a piece's log ("colord", "mutter", "xvfb", ...).
    std::string Log(const std::string& piece) const;

private:
    bool StartX(std::string* why);
    bool StartBus(const std::string& name, ambrel_desktop_test::SessionChild* child,
                  std::string* address, std::string* why);

    ambrel_test::TempFolder folder_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::string xDisplay_;
    std::string systemBus_;
    std::string sessionBus_;
    // Stopped in the reverse order.
    ambrel_desktop_test::SessionChild xvfb_;
    ambrel_desktop_test::SessionChild systemBusDaemon_;
    ambrel_desktop_test::SessionChild sessionBusDaemon_;
    ambrel_desktop_test::SessionChild colord_;
    ambrel_desktop_test::SessionChild mutter_;
};

// The harness's Wayland socket, in the session's XDG_RUNTIME_DIR.
constexpr char kWaylandDisplay[] = "mutter-test-display";

}  // namespace ambrel_gnome_wayland_test
