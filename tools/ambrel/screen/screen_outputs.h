// The display as the tool's own outputs see it: the lit outputs in the
// display's order and the profiles it offers for them, as plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_tool {

struct ScreenOutput {
    std::string name;               // "DUMMY0", "eDP-1", "HEADLESS-1"
    // The CRTC's id; on a wlroots compositor the output's global, its only id
    // (hasCrtc false: no CRTC is named to the client).
    uint64_t crtc = 0;
    bool hasCrtc = true;
    int gammaSize = 0;
    bool primary = false;
    std::vector<uint8_t> iccProfile;  // the output's _ICC_PROFILE; empty when it has none
    std::string iccProfileProblem;    // why a property there could not be taken ("larger than ...")
    // Where iccProfile came from when the display has no such property (a
    // Wayland compositor: colord's default profile of the output's device),
    // for a sentence and the profile's path; empty for the X property.
    std::string iccProfileOrigin;
    std::string iccProfileFile;
    // As the display names the panel, where it does (Wayland): how colord's
    // device of it is found.
    std::string make, model, serial;
    // Why the output takes no ramp (a compositor refused its gamma), else empty.
    std::string gammaProblem;
};

struct Screen {
    std::string display;              // as DISPLAY or WAYLAND_DISPLAY names it
    std::string displayText;          // "X display :0", "Wayland display wayland-1 (sway)"
    std::vector<ScreenOutput> outputs;  // those with a CRTC, in RandR order
    std::vector<uint8_t> rootProfile;   // the root window's _ICC_PROFILE; empty when none
    std::string rootProfileProblem;
};

// The output the root window's profile is for (screen 0's profile, by the
// ICC Profiles in X convention): the primary one, else the first; -1 when
// the screen has no lit output.
int RootProfileOutput(const Screen& screen);

// The index of the output named name, or -1.
int FindOutput(const Screen& screen, const std::string& name);

}  // namespace ambrel_tool
