// The tool's connection to the display it works on, of whichever kind the
// session is: an X screen (RandR), a wlroots compositor (its gamma-control
// protocol), GNOME's mutter on Wayland (its DisplayConfig on the session
// bus), or a Wayland compositor that offers neither. Each fills the same
// plain Screen, so the selection, the characterisation and the routes never
// ask which it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "compositor/mutter_display_config.h"
#include "platform/x11/session.h"
#include "screen/screen_outputs.h"

namespace ambrel_platform {
class WaylandDisplay;
}

namespace ambrel_tool {

enum class SessionKind {
    kX11,
    kWlroots,       // zwlr_gamma_control_manager_v1 on the compositor
    kMutter,        // GNOME on Wayland: mutter's DisplayConfig
    kWaylandBare,   // a Wayland compositor with neither
};

// Which display a command opens: the session's own (WAYLAND_DISPLAY first,
// else DISPLAY), or the X display alone (--via randr, which on Wayland
// reaches Xwayland).
enum class SessionChoice { kSession, kXOnly };

class ScreenConnection {
public:
    explicit ScreenConnection(SessionChoice choice = SessionChoice::kSession);
    ~ScreenConnection();
    ScreenConnection(const ScreenConnection&) = delete;
    ScreenConnection& operator=(const ScreenConnection&) = delete;

    // Opens the display (bounded by each module's deadline); false with the
    // reason ("no X display: DISPLAY is not set"). Opening again is a no-op.
    bool Open(std::string* why);
    bool opened() const { return opened_; }
    SessionKind kind() const { return kind_; }

    // The display's name: ":0", "wayland-1".
    std::string name() const;
    // The display for a sentence: "X display :0", "Wayland display
    // wayland-1 (sway)".
    std::string DisplayText() const;
    // The compositor's name where the session has one ("sway"), else empty.
    const std::string& compositor() const { return compositor_; }
    // On a compositor without a route, what it lacks, in one sentence.
    const std::string& missing() const { return missing_; }

    // The lit outputs and the profiles the display offers for them; false
    // with the reason when the display refused or went away.
    bool ReadScreen(Screen* screen, std::string* why);

    // Where a Wayland compositor's output finds its profile, which the
    // compositor does not give (wlroots, and mutter on Wayland): fills the
    // output's iccProfile, its origin and file, or leaves them empty (the
    // routes' colour manager, asked by the caller's function).
    using ProfileLookup = std::function<void(ScreenOutput*)>;
    void SetProfileLookup(ProfileLookup lookup) { lookup_ = std::move(lookup); }

    // A wlroots compositor gives an output's gamma size only with its
    // control, and one of 0.15 takes the control away from whoever held it
    // when another client asks: a command that only looks while another
    // program holds the ramps lists the outputs without asking, their sizes
    // unknown and why in gammaProblem.
    void ListWithoutGammaControls(const std::string& why) { withoutControls_ = why; }

    // The outputs whose gamma controls a command keeps on a wlroots
    // compositor (its --output names); none named: every output's. The
    // others' are given back once their sizes are read, so that another
    // program may take them.
    void KeepControlsOf(std::vector<std::string> names) { keptNames_ = std::move(names); }

    // Puts the ramp on the output, fitted to its gamma size; false with the
    // reason. Not on mutter, which owns its CRTCs (the colord route).
    bool WriteRamp(const ScreenOutput& output, const ColorRamp& ramp, std::string* why);
    // Puts three planes of the output's gamma size on it as they are.
    bool WritePlanes(const ScreenOutput& output, const std::vector<uint16_t> (&planes)[3], std::string* why);
    // The gamma the output shows now; a wlroots compositor gives none back.
    bool ReadGamma(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why);
    // Lets go of what this connection holds on the output (a wlroots
    // compositor restores its calibration); a no-op elsewhere.
    void Release(const ScreenOutput& output);

    // Whether the display went away, and why in one line.
    bool lost() const;
    std::string LossReason() const;

    ambrel_platform::XSession& session() { return session_; }
    ambrel_platform::WaylandDisplay* wayland() { return wayland_.get(); }

private:
    bool OpenWayland(const std::string& display, std::string* why);
    bool ReadX(Screen* screen, std::string* why);
    bool ReadWayland(Screen* screen, std::string* why);
    bool ReadMutter(Screen* screen, std::string* why);
    std::string Lost(const char* what) const;

    SessionChoice choice_;
    SessionKind kind_ = SessionKind::kX11;
    bool opened_ = false;
    std::string compositor_;
    std::string missing_;
    std::string waylandName_;
    ambrel_platform::XSession session_;
    std::unique_ptr<ambrel_platform::WaylandDisplay> wayland_;
    ProfileLookup lookup_;
    std::string withoutControls_;  // why no control is asked for, else empty
    std::vector<std::string> keptNames_;
    ambrel_platform::MutterDisplayConfig mutter_;
};

}  // namespace ambrel_tool
