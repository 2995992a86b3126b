// The one planner of the route each output takes (--via randr|colord|auto),
// for outputs, set, reset and run alike, and the write and reset of one
// output through its route.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "route/colord_output_route.h"
#include "route/colord_route.h"
#include "route/output_route.h"
#include "route/randr_route.h"
#include "route/via_choice.h"
#include "route/wlroots_route.h"
#include "screen/output_selection.h"
#include "screen/screen_connection.h"

namespace ambrel_tool {

// The display a command opens for the route asked: --via randr is the X
// display's (Xwayland on a Wayland session), the others the session's own.
SessionChoice SessionFor(ViaChoice via);

// The route of one output, and what auto passed over on the way.
struct RoutePlan {
    OutputRoute route = OutputRoute::kRandr;
    ScreenRoute* way = nullptr;  // the planner's, for as long as it lives
    // Why colord was not taken (auto), or why it cannot be (--via colord:
    // then writing fails with it).
    std::string colordProblem;
    // Why no route reaches the output (route kNone): writing fails with it.
    std::string noRoute;
};

// Decides each output's route, asking colord and the session bus once.
class RoutePlanner {
public:
    // confirmRandr: each RandR write is read back at once (set, reset); run
    // reads back on its own schedule.
    RoutePlanner(ViaChoice via, ScreenConnection& screen, bool confirmRandr = true);
    // auto: on X11 colord where colord has a display device for the output
    // and the session's compositor applies its profiles, RandR otherwise; a
    // wlroots compositor's gamma control; GNOME on Wayland colord; none on a
    // compositor that offers neither. Asked after the screen is read.
    RoutePlan Plan(const std::string& output);
    ViaChoice via() const { return via_; }

private:
    bool OpenColord(std::string* why);
    ViaChoice via_;
    ScreenConnection& screen_;
    ColordRoute colord_;
    RandrRoute randr_;
    WlrootsRoute wlroots_;
    ColordOutputRoute colordOutput_;
    int opened_ = -1;  // -1 not tried, 0 failed, 1 open
    std::string openProblem_;
};

// Each chosen output's route, in order.
std::vector<RoutePlan> PlanRoutes(RoutePlanner& planner, const OutputSelection& selection);

// Puts the ramp on the output through its route (output_route.h); a route
// that cannot be had (--via colord without colord) fails with its reason.
// Under a Wayland session the RandR route's note says that Xwayland alone
// may see the ramp. False with one line of the reason (naming the route).
bool WriteThroughRoute(const RoutePlan& plan, const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin,
                       std::string* note, std::string* why);

// reset through the route: RandR puts the calibration on the CRTC; colord
// undoes what set did.
bool ResetThroughRoute(const RoutePlan& plan, const ChosenOutput& chosen, std::string* note, std::string* why);

}  // namespace ambrel_tool
