// The route table: one way to put a ramp on an output, behind one small
// interface, so that set, reset, outputs and run choose a route for each
// output (route_choice.h) and never care how it gets there. The routes:
// RandR (randr_route.h), colord (colord_output_route.h) and a wlroots
// compositor's gamma control (wlroots_route.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "screen/output_selection.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

// A default profile the user chose for the output's display while we kept
// it (the desktop's colour settings): what is given back at stop from then on.
struct UserDefault {
    std::string file;            // its file, else colord's object of it
    std::vector<uint8_t> bytes;  // its bytes, when they characterise an output
    std::string refusal;         // why they cannot (unreadable, another class), else empty
};

enum class OutputRoute {
    kRandr,   // the CRTC's gamma over RandR
    kColord,  // a reading profile made the display's default in colord
    kWlroots, // the output's gamma control on a wlroots compositor
    kNone,    // a compositor no route reaches yet
};

// "randr", "colord", "wlroots", "none".
const char* OutputRouteName(OutputRoute route);

class ScreenRoute {
public:
    virtual ~ScreenRoute() = default;

    virtual OutputRoute kind() const = 0;
    // Whether what the route puts on an output goes when the program that
    // put it there ends; RandR's gamma and colord's default stay.
    virtual bool LastsOnlyWhileRunning() const = 0;
    // The least time one step takes, as measured so far: a caller steps no
    // faster (how fine a fade may be).
    virtual double StepSeconds() const = 0;

    // Puts ramp on the output; kelvin names it where the route keeps a name.
    // note says what the route did on the way (a fallback); false with one
    // line of the reason.
    virtual bool Write(const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin, std::string* note,
                       std::string* why) = 0;
    // Undoes what Write did: the output's calibration (and whatever else the
    // route changed) back.
    virtual bool Reset(const ChosenOutput& chosen, std::string* note, std::string* why) = 0;
    // The gamma the output shows now.
    virtual bool ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) = 0;
    // Whether the user chose another default for the output since the
    // route's last write, found in chosen and kept by the route as what it
    // gives back; a route without defaults has none.
    virtual bool TakeUserDefault(const std::string& /*output*/, UserDefault* /*chosen*/) { return false; }
};

}  // namespace ambrel_tool
