#include "route/route_choice.h"

#include <cstdlib>

namespace ambrel_tool {

SessionChoice SessionFor(ViaChoice via) {
    return via == ViaChoice::kRandr ? SessionChoice::kXOnly : SessionChoice::kSession;
}

RoutePlanner::RoutePlanner(ViaChoice via, ScreenConnection& screen, bool confirmRandr)
    : via_(via),
      screen_(screen),
      randr_(screen, confirmRandr),
      wlroots_(screen),
      colordOutput_(colord_, randr_, via == ViaChoice::kAuto) {}

bool RoutePlanner::OpenColord(std::string* why) {
    if (opened_ < 0) opened_ = colord_.Open(&openProblem_) ? 1 : 0;
    *why = openProblem_;
    return opened_ == 1;
}

RoutePlan RoutePlanner::Plan(const std::string& output) {
    RoutePlan plan;
    plan.way = &randr_;
    if (screen_.kind() == SessionKind::kWaylandBare) {
        plan.route = OutputRoute::kNone;
        plan.way = nullptr;
        plan.noRoute = "no route reaches the " + screen_.DisplayText() + " yet: " + screen_.missing();
        return plan;
    }
    if (screen_.kind() == SessionKind::kWlroots) {
        if (via_ != ViaChoice::kColord) {
            plan.route = OutputRoute::kWlroots;
            plan.way = &wlroots_;
            return plan;
        }
        plan.route = OutputRoute::kColord;
        plan.way = &colordOutput_;
        plan.colordProblem = (screen_.compositor().empty() ? std::string("the compositor") : screen_.compositor()) +
                             " applies no colord profile (a wlroots compositor: --via auto takes its gamma control)";
        return plan;
    }
    if (via_ == ViaChoice::kRandr) return plan;
    std::string why;
    bool usable = OpenColord(&why);
    // GNOME on Wayland: mutter keeps its CRTCs, colord is the only way in.
    if (via_ == ViaChoice::kColord || screen_.kind() == SessionKind::kMutter) {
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
    if (plan.route == OutputRoute::kNone) {
        *why = plan.noRoute;
        return false;
    }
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
    if (plan.route == OutputRoute::kNone) {
        *why = plan.noRoute;
        return false;
    }
    if (plan.route == OutputRoute::kColord && !plan.colordProblem.empty()) {
        *why = "route colord: " + plan.colordProblem;
        return false;
    }
    return plan.way->Reset(chosen, note, why);
}

}  // namespace ambrel_tool
