#include "route_choice.h"

#include <chrono>
#include <cstdlib>

#include "colord_state.h"
#include "output_lock.h"

#include "platform/posix/x11/crtc_gamma.h"
#include "platform/posix/x11/gamma_resample.h"

namespace ambrel_tool {
namespace {

// Another set or reset of the output is waited for this long: one takes
// well under a second, so only a hung one is waited out.
constexpr auto kOutputLockWait = std::chrono::seconds(30);

ProfileSource SourceNamed(const std::string& name) {
    for (ProfileSource s : {ProfileSource::kOption, ProfileSource::kOutputProperty,
                            ProfileSource::kRootWindow}) {
        if (name == ProfileSourceName(s)) return s;
    }
    return ProfileSource::kDefaults;
}

GammaReadBack RandrReadBack(ScreenConnection& screen, const ScreenOutput& output) {
    return [&screen, &output](std::vector<uint16_t> (&planes)[3], std::string* why) {
        ambrel_platform::CrtcGammaPlanes read;
        if (!ambrel_platform::ReadCrtcGamma(screen.session(), static_cast<uint32_t>(output.crtc),
                                            &read)) {
            *why = "the CRTC of " + output.name + " could not be read back";
            if (screen.session().lost()) *why += ": " + ambrel_platform::ConnectionLossReason(screen.session());
            return false;
        }
        for (int c = 0; c < 3; ++c) planes[c] = std::move(read.plane[c]);
        return true;
    };
}

// The RandR route reads the CRTC back too: a server that takes the request
// but keeps its own gamma (a compositor's Xwayland) is said, not taken for
// success. RandR answers with what it holds at once.
bool RandrArrived(ScreenConnection& screen, const ScreenOutput& output, const ColorRamp& ramp,
                  std::string* why) {
    std::vector<uint16_t> planes[3];
    if (!RandrReadBack(screen, output)(planes, why)) {
        *why = "route randr: " + *why;
        return false;
    }
    int worst = 0;
    const int size = static_cast<int>(planes[0].size());
    for (int c = 0; c < 3; ++c) {
        std::vector<uint16_t> expected(static_cast<size_t>(size));
        ambrel_platform::ResampleGammaPlane(ramp.plane[c], expected.data(), size);
        for (size_t i = 0; i < expected.size() && i < planes[c].size(); ++i) {
            worst = std::max(worst, std::abs(int(planes[c][i]) - int(expected[i])));
        }
    }
    if (worst <= 2) return true;
    *why = "route randr: the ramp did not arrive on " + output.name + "'s CRTC (an entry is " +
           std::to_string(worst) + " off)";
    return false;
}

bool SendThroughRandr(ScreenConnection& screen, const ScreenOutput& output, const ColorRamp& ramp,
                      std::string* why) {
    return SendOutputRamp(OutputRoute::kRandr, screen, output, ramp, why) &&
           RandrArrived(screen, output, ramp, why);
}

GammaWrite RandrWrite(ScreenConnection& screen, const ScreenOutput& output) {
    return [&screen, &output](const ColorRamp& ramp, std::string* why) {
        return SendThroughRandr(screen, output, ramp, why);
    };
}

// Under auto a failure through colord is followed by RandR, where RandR can
// reach the screen (on X11; under Wayland no program but the compositor can).
bool FallBack(RoutePlanner& planner, ScreenConnection& screen, const ScreenOutput& output,
              const ColorRamp& ramp, const std::string& colordWhy, std::string* note,
              std::string* why) {
    if (planner.via() != ViaChoice::kAuto) {
        *why = "route colord: " + colordWhy;
        return false;
    }
    std::string randrWhy;
    if (SendThroughRandr(screen, output, ramp, &randrWhy)) {
        *note = (note->empty() ? "" : *note + "; ") + "route colord failed (" + colordWhy +
                "); written through RandR instead";
        return true;
    }
    *why = "route colord: " + colordWhy + "; route randr, tried instead: " + randrWhy;
    return false;
}

}  // namespace

ViaChoice ParseViaValue(const std::string& value) {
    if (value == "auto") return ViaChoice::kAuto;
    if (value == "randr") return ViaChoice::kRandr;
    if (value == "colord") return ViaChoice::kColord;
    throw UsageError("--via takes randr, colord or auto, not '" + value + "'");
}

ViaChoice ParseVia(const CommandLine& line) {
    if (!line.Has(kViaOption.name)) return ViaChoice::kAuto;
    return ParseViaValue(line.Value(kViaOption.name));
}

bool RoutePlanner::OpenColord(std::string* why) {
    if (opened_ < 0) opened_ = colord_.Open(&openProblem_) ? 1 : 0;
    *why = openProblem_;
    return opened_ == 1;
}

RoutePlan RoutePlanner::Plan(const std::string& output) {
    RoutePlan plan;
    if (via_ == ViaChoice::kRandr) return plan;
    std::string why;
    bool usable = OpenColord(&why);
    if (via_ == ViaChoice::kColord) {
        // Asked for by name: a compositor other than mutter may apply
        // colord's profiles too (the read-back is RandR's then).
        plan.route = OutputRoute::kColord;
        if (usable && !colord_.HasDevice(output, &why)) usable = false;
        if (!usable) plan.colordProblem = why;
        return plan;
    }
    if (usable && colord_.Reaches(output, &why)) {
        plan.route = OutputRoute::kColord;
    } else {
        plan.colordProblem = why;
    }
    return plan;
}

void UseKeptCharacterisation(ChosenOutput* chosen) {
    if (chosen->characterisation.source == ProfileSource::kOption) return;
    ColordRouteState state;
    std::string why;
    if (!LoadColordState(chosen->output.name, &state, &why)) return;
    const ProfileSource source = SourceNamed(state.source);
    if (source == ProfileSource::kDefaults || state.sourceFile.empty()) {
        chosen->characterisation = DefaultCharacterisation();
        return;
    }
    std::vector<uint8_t> bytes;
    if (!ReadProfileFile(state.sourceFile, &bytes, &why)) return;
    const std::string origin =
        source == ProfileSource::kOption
            ? "'" + state.sourceFile + "'"
            : std::string(source == ProfileSource::kRootWindow ? "the root window's _ICC_PROFILE"
                                                               : chosen->output.name + "'s _ICC_PROFILE") +
                  " as it was before the first set (kept in " + state.sourceFile + ")";
    chosen->characterisation = CharacteriseProfile(
        bytes, source, source == ProfileSource::kOption ? state.sourceFile : std::string(), origin);
}

std::vector<RoutePlan> PlanRoutes(RoutePlanner& planner, OutputSelection* selection) {
    std::vector<RoutePlan> plans;
    for (ChosenOutput& chosen : selection->outputs) {
        UseKeptCharacterisation(&chosen);
        plans.push_back(planner.Plan(chosen.output.name));
    }
    return plans;
}

bool WriteThroughRoute(const RoutePlan& plan, RoutePlanner& planner, ScreenConnection& screen,
                       const ChosenOutput& chosen, const std::vector<uint8_t>& rootProfile,
                       const ColorRamp& ramp, int kelvin, std::string* note, std::string* why) {
    note->clear();
    if (plan.route == OutputRoute::kRandr) {
        if (!SendThroughRandr(screen, chosen.output, ramp, why)) return false;
        // Xwayland takes and reads back any gamma, but the compositor alone
        // decides what reaches the screen.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland != nullptr && wayland[0] != '\0') {
            *note = "a Wayland session: RandR reaches Xwayland only, its gamma may not reach the "
                    "screen" + (plan.colordProblem.empty() ? std::string() : " (colord: " + plan.colordProblem + ")");
        }
        return true;
    }
    if (!plan.colordProblem.empty()) {
        *why = "route colord: " + plan.colordProblem;
        return false;
    }
    const OutputCharacterisation& c = chosen.characterisation;
    ColordRequest request;
    request.output = chosen.output.name;
    request.red = c.red;
    request.green = c.green;
    request.blue = c.blue;
    request.white = c.white;
    request.ramp = ramp;
    request.description = "ambrel " + std::to_string(kelvin) + " K, " + chosen.output.name;
    request.source = ProfileSourceName(c.source);
    if (c.source == ProfileSource::kOption) request.sourceFile = c.path;
    if (c.source == ProfileSource::kOutputProperty) {
        request.sourceBytes.assign(chosen.output.iccProfile.begin(), chosen.output.iccProfile.end());
    }
    if (c.source == ProfileSource::kRootWindow) {
        request.sourceBytes.assign(rootProfile.begin(), rootProfile.end());
    }
    std::string colordWhy;
    OutputLock lock;
    if (!lock.Take(chosen.output.name, kOutputLockWait, &colordWhy)) {
        // Another command that holds the output on is not overwritten
        // through RandR; a lock file that cannot be had is a colord failure.
        if (lock.busy()) {
            *why = "route colord: " + colordWhy;
            return false;
        }
        return FallBack(planner, screen, chosen.output, ramp, colordWhy, note, why);
    }
    switch (planner.colord().Apply(request, RandrReadBack(screen, chosen.output), &colordWhy)) {
        case ColordRoute::Applied::kWritten: return true;
        case ColordRoute::Applied::kFailed: break;
        case ColordRoute::Applied::kOvertaken:
            // The default another program chose stays; RandR would only
            // fight the compositor that applies it.
            *why = "route colord: " + colordWhy;
            return false;
    }
    return FallBack(planner, screen, chosen.output, ramp, colordWhy, note, why);
}

bool ResetThroughRoute(const RoutePlan& plan, RoutePlanner& planner, ScreenConnection& screen,
                       const ChosenOutput& chosen, std::string* note, std::string* why) {
    note->clear();
    const ColorRamp& calibration = chosen.characterisation.calibration;
    if (plan.route == OutputRoute::kRandr) {
        return SendThroughRandr(screen, chosen.output, calibration, why);
    }
    if (!plan.colordProblem.empty()) {
        *why = "route colord: " + plan.colordProblem;
        return false;
    }
    bool changed = false;
    std::string colordWhy;
    OutputLock lock;
    const bool locked = lock.Take(chosen.output.name, kOutputLockWait, &colordWhy);
    if (!locked && lock.busy()) {
        *why = "route colord: " + colordWhy;
        return false;
    }
    if (!locked ||
        !planner.colord().Undo(chosen.output.name, calibration, RandrWrite(screen, chosen.output),
                               RandrReadBack(screen, chosen.output), &changed, note, &colordWhy)) {
        // The calibration through RandR lasts only until the next login
        // while colord's default is still ours: that is no reset.
        std::string kept;
        if (planner.colord().DefaultIsOurs(chosen.output.name, &kept)) {
            *why = "route colord: " + colordWhy + (kept == colordWhy ? "" : "; " + kept);
            return false;
        }
        return FallBack(planner, screen, chosen.output, calibration, colordWhy, note, why);
    }
    if (!changed) {
        *note = "nothing to undo through colord (no earlier 'ambrel set' there); "
                "'ambrel reset --via randr' puts the calibration on the CRTC";
    }
    return true;
}

}  // namespace ambrel_tool
