// A GNOME-like desktop for one test suite, as a user's session has it: the
// suite's Xorg with the dummy driver, a private system bus with colord on it
// (as root, its database in a temporary folder), a private session bus, and
// mutter as the X11 compositor, which creates colord's display devices and
// registers the profiles of $XDG_DATA_HOME/icc. Everything is started and
// stopped here and dies with the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/desktop/session_child.h"
#include "support/temp_folder.h"
#include "support/x11/xorg_server.h"

namespace ambrel_desktop_test {

class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession() { Stop(); }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // What is missing for a session here ("" when nothing): a program, or
    // the privilege colord's private database needs.
    static std::string Missing();

    // Starts every piece and waits until mutter's display device is in
    // colord; false with the reason (and the end of the logs) in why.
    bool Start(std::string* why);
    void Stop();
    // Stops colord alone, as a crash or an administrator would.
    void StopColord();
    // Stops mutter alone: no compositor applies colord's profiles then, and
    // colord drops the display devices mutter created.
    void StopMutter();

    // The environment a program of the session sees: DISPLAY, the two bus
    // addresses, HOME and the XDG folders (all in the session's folder).
    const std::vector<std::pair<std::string, std::string>>& environment() const {
        return environment_;
    }
    const std::string& display() const { return xorg_.name(); }
    // $XDG_DATA_HOME/icc and $XDG_STATE_HOME.
    std::string IccFolder() const;
    std::string StateFolder() const;
    const ambrel_test::TempFolder& folder() const { return folder_; }
    // The last lines of a piece's log ("colord", "mutter", "system-bus", ...).
    std::string Log(const std::string& piece) const;

private:
    bool StartBus(const std::string& name, std::string* address, std::string* why);
    bool StartColord(std::string* why);
    bool StartMutter(std::string* why);
    // Starts a piece with the session's environment, its log named for it.
    bool Spawn(SessionChild& child, const std::string& name, const std::vector<std::string>& argv,
               bool privateColordDb);

    ambrel_test::TempFolder folder_;
    ambrel_x11_test::XorgServer xorg_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::string systemBus_;
    std::string sessionBus_;
    SessionChild systemBusDaemon_;
    SessionChild sessionBusDaemon_;
    SessionChild colord_;
    SessionChild mutter_;
};

}  // namespace ambrel_desktop_test
