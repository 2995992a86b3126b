// A Wayland compositor gives its outputs no profile property, but the user
// may have given the display one in colord (GNOME's colour settings,
// colormgr): its device's default profile characterises the output then.
#pragma once

#include "route/colord_client.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

class ColordDisplayProfiles {
public:
    // Fills the output's profile from the default profile of its display
    // device in colord (the device found by the output's connector and, where
    // the compositor gives it, serial), with where it came from; a device
    // without a default, colord not running or no device leaves it without
    // one. A default whose file cannot be read, or that colord holds without
    // a file, is the output's problem, said beside the defaults that stand in.
    void Fill(ScreenOutput* output);

private:
    ambrel_platform::ColordClient colord_;
    int connected_ = -1;  // -1 not tried, 0 colord does not answer, 1 connected
};

}  // namespace ambrel_tool
