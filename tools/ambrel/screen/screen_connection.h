// The tool's connection to the X screen for its own outputs, over the
// platform's one X module: the lit outputs and their profiles, read once,
// and ramps put on their CRTCs.
#pragma once

#include <string>

#include "ambrel/ambrel.h"
#include "platform/x11/session.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

class ScreenConnection {
public:
    // Opens the display DISPLAY names (bounded by the module's deadline);
    // false with the reason ("no X display: DISPLAY is not set").
    bool Open(std::string* why);

    // The lit outputs in RandR order, their _ICC_PROFILE and the root
    // window's; false with the reason when the server refused or went away.
    bool ReadScreen(Screen* screen, std::string* why);

    // Puts the ramp on the output's CRTC, fitted to its gamma size; false
    // with the reason.
    bool WriteRamp(const ScreenOutput& output, const ColorRamp& ramp, std::string* why);

    ambrel_platform::XSession& session() { return session_; }

private:
    std::string Lost(const char* what) const;
    ambrel_platform::XSession session_;
};

}  // namespace ambrel_tool
