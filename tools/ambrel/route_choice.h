// Which route set and reset take to each output (--via randr|colord|auto),
// and the colord route's side of the two commands: the characterisation it
// solves on, the reading profile it hands colord, and its undo.
#pragma once

#include <memory>
#include <string>

#include "colord_route.h"
#include "command_line.h"
#include "output_route.h"
#include "output_selection.h"
#include "screen_connection.h"

namespace ambrel_tool {

enum class ViaChoice { kAuto, kRandr, kColord };

inline constexpr OptionSpec kViaOption = {"--via", true};

// A --via or via = value: randr, colord or auto; anything else a usage error.
ViaChoice ParseViaValue(const std::string& text);

// The --via value; auto without one; anything else a usage error.
ViaChoice ParseVia(const CommandLine& line);

// The route of one output, and what auto passed over on the way.
struct RoutePlan {
    OutputRoute route = OutputRoute::kRandr;
    // Why colord was not taken (auto), or why it cannot be (--via colord:
    // then writing fails with it).
    std::string colordProblem;
};

// Decides each output's route, asking colord and the session bus once.
class RoutePlanner {
public:
    explicit RoutePlanner(ViaChoice via) : via_(via) {}
    // auto: colord where colord has a display device for the output and the
    // session's compositor applies its profiles, RandR otherwise.
    RoutePlan Plan(const std::string& output);
    ColordRoute& colord() { return colord_; }
    ViaChoice via() const { return via_; }

private:
    bool OpenColord(std::string* why);
    ViaChoice via_;
    ColordRoute colord_;
    int opened_ = -1;  // -1 not tried, 0 failed, 1 open
    std::string openProblem_;
};

// An output whose characterisation colord's state kept (the source before
// the first set, when our own profile may since stand in its place) is
// characterised from that again, unless --profile names its file now.
void UseKeptCharacterisation(ChosenOutput* chosen);

// Each chosen output's route, in order, its characterisation first taken
// from what the colord route kept (UseKeptCharacterisation).
std::vector<RoutePlan> PlanRoutes(RoutePlanner& planner, OutputSelection* selection);

// Puts the ramp on the output through its route. Through colord the reading
// profile carries the output's characterisation and names kelvin, and the
// output's lock is held throughout (another set or reset of it waited for,
// 30 s at most); under auto a colord failure falls back to RandR, and note
// says so, but a default another program chose meanwhile stays. False with
// one line of the reason (naming the route) in why.
bool WriteThroughRoute(const RoutePlan& plan, RoutePlanner& planner, ScreenConnection& screen,
                       const ChosenOutput& chosen, const std::vector<uint8_t>& rootProfile,
                       const ColorRamp& ramp, int kelvin, std::string* note, std::string* why);

// reset through the route: RandR puts the calibration on the CRTC; colord
// undoes what set did under the output's lock (nothing when there is nothing
// to undo, and note says so; without the state our profile still goes, and
// note says the earlier default cannot be named). Falls back as
// WriteThroughRoute does, except while colord's default is still ours: then
// it fails, as the next login would be warm again.
bool ResetThroughRoute(const RoutePlan& plan, RoutePlanner& planner, ScreenConnection& screen,
                       const ChosenOutput& chosen, std::string* note, std::string* why);

}  // namespace ambrel_tool
