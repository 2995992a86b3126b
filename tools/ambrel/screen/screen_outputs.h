// The X screen as the tool's own outputs see it: the lit outputs in RandR
// order and the profiles the screen offers for them, as plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_tool {

struct ScreenOutput {
    std::string name;               // "DUMMY0", "eDP-1"
    uint64_t crtc = 0;
    int gammaSize = 0;
    bool primary = false;
    std::vector<uint8_t> iccProfile;  // the output's _ICC_PROFILE; empty when it has none
    std::string iccProfileProblem;    // why a property there could not be taken ("larger than ...")
};

struct Screen {
    std::string display;              // as DISPLAY names it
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
