// Whether the X server that DISPLAY names answers, found out within a
// deadline before Xlib is let near it: XOpenDisplay waits for the server's
// answer to the connection setup without any bound, so a display whose
// socket takes connections and never answers (a stopped server, a hung one)
// would hold the caller for ever.
#pragma once

#include <chrono>
#include <string>

namespace ambrel_platform {

enum class DisplayProbe {
    kAnswered,     // the server answered the connection setup (or closed at once)
    kSilent,       // connected, and no answer within the deadline
    kUnreached,    // nothing takes connections there; Xlib will say so too
    kUnknownForm,  // a DISPLAY form the check does not know; left to Xlib
    kNoMemory,
};

// Connects where Xlib would (the abstract and the file socket of
// /tmp/.X11-unix, else TCP port 6000 + n) and sends the connection setup with
// the cookie Xlib would send; waits for the whole answer, for at most within.
DisplayProbe ProbeDisplay(const std::string& display, std::chrono::milliseconds within);

}  // namespace ambrel_platform
