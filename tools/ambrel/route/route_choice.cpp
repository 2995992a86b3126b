#include "route/route_choice.h"

#include <cstdlib>

namespace ambrel_tool {

ViaChoice ParseViaValue(const std::string& value) {
    // Blanks around the word are no part of it, as for every other value.
    const std::string word = TrimBlanks(value);
    if (word == "auto") return ViaChoice::kAuto;
    if (word == "randr") return ViaChoice::kRandr;
    if (word == "colord") return ViaChoice::kColord;
    throw UsageError("--via takes randr, colord or auto, not '" + word + "'");
}

ViaChoice ParseVia(const CommandLine& line) {
    if (!line.Has(kViaOption.name)) return ViaChoice::kAuto;
    return ParseViaValue(line.Value(kViaOption.name));
}

RoutePlanner::RoutePlanner(ViaChoice via, ScreenConnection& screen, bool confirmRandr)
    : via_(via), randr_(screen, confirmRandr), colordOutput_(colord_, randr_, via == ViaChoice::kAuto) {}

bool RoutePlanner::OpenColord(std::string* why) {
    if (opened_ < 0) opened_ = colord_.Open(&openProblem_) ? 1 : 0;
    *why = openProblem_;
    return opened_ == 1;
}

RoutePlan RoutePlanner::Plan(const std::string& output) {
    RoutePlan plan;
    plan.way = &randr_;
    if (via_ == ViaChoice::kRandr) return plan;
    std::string why;
    bool usable = OpenColord(&why);
    if (via_ == ViaChoice::kColord) {
        // Asked for by name: a compositor other than mutter may apply
        // colord's profiles too (the read-back is RandR's then).
        plan.route = OutputRoute::kColord;
        plan.way = &colordOutput_;
        if (usable && !colord_.HasDevice(output, &why)) usable = false;
        if (!usable) plan.colordProblem = why;
        return plan;
    }
    if (usable && colord_.Reaches(output, &why)) {
        plan.route = OutputRoute::kColord;
        plan.way = &colordOutput_;
    } else {
        plan.colordProblem = why;
    }
    return plan;
}

std::vector<RoutePlan> PlanRoutes(RoutePlanner& planner, const OutputSelection& selection) {
    std::vector<RoutePlan> plans;
    for (const ChosenOutput& chosen : selection.outputs) plans.push_back(planner.Plan(chosen.output.name));
    return plans;
}

bool WriteThroughRoute(const RoutePlan& plan, const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin,
                       std::string* note, std::string* why) {
    note->clear();
    if (plan.route == OutputRoute::kColord && !plan.colordProblem.empty()) {
        *why = "route colord: " + plan.colordProblem;
        return false;
    }
    if (!plan.way->Write(chosen, ramp, kelvin, note, why)) return false;
    // Xwayland takes and reads back any gamma, but the compositor alone
    // decides what reaches the screen.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (plan.route == OutputRoute::kRandr && wayland != nullptr && wayland[0] != '\0') {
        *note = "a Wayland session: RandR reaches Xwayland only, its gamma may not reach the screen" +
                (plan.colordProblem.empty() ? std::string() : " (colord: " + plan.colordProblem + ")");
    }
    return true;
}

bool ResetThroughRoute(const RoutePlan& plan, const ChosenOutput& chosen, std::string* note, std::string* why) {
    note->clear();
    if (plan.route == OutputRoute::kColord && !plan.colordProblem.empty()) {
        *why = "route colord: " + plan.colordProblem;
        return false;
    }
    return plan.way->Reset(chosen, note, why);
}

}  // namespace ambrel_tool
