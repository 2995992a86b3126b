#include "route/colord_output_route.h"

#include <algorithm>
#include <chrono>

#include "route/output_lock.h"

namespace ambrel_tool {
namespace {

// Another set or reset of the output is waited for this long: one takes
// well under a second, so only a hung one is waited out.
constexpr auto kOutputLockWait = std::chrono::seconds(30);
// colord and the compositor are not flooded: one write a second at most.
constexpr double kFastestColordStep = 1.0;
// The look for the user's choice is skipped while a set or reset holds the
// output, and the loop is not held up for it.
constexpr auto kChoiceLockWait = std::chrono::milliseconds(200);

GammaReadBack RandrReadBack(RandrRoute& randr, const ScreenOutput& output) {
    return [&randr, &output](std::vector<uint16_t> (&planes)[3], std::string* why) {
        return randr.ReadBack(output, planes, why);
    };
}

}  // namespace

double ColordOutputRoute::StepSeconds() const { return std::max(kFastestColordStep, slowest_); }

bool ColordOutputRoute::ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3],
                                 std::string* why) {
    if (colord_.CompositorApplies()) return colord_.CompositorGamma(output.name, planes, why);
    return randr_.ReadBack(output, planes, why);
}

// Under auto a failure through colord is followed by RandR, where RandR can
// reach the screen (on X11; under Wayland no program but the compositor can).
bool ColordOutputRoute::FallBack(const ScreenOutput& output, const ColorRamp& ramp,
                                 const std::string& colordWhy, std::string* note, std::string* why) {
    if (!fallBack_) {
        *why = "route colord: " + colordWhy;
        return false;
    }
    std::string randrWhy;
    if (randr_.Put(output, ramp, &randrWhy)) {
        *note = (note->empty() ? "" : *note + "; ") + "route colord failed (" + colordWhy +
                "); written through RandR instead";
        return true;
    }
    *why = "route colord: " + colordWhy + "; route randr, tried instead: " + randrWhy;
    return false;
}

bool ColordOutputRoute::Write(const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin,
                              std::string* note, std::string* why) {
    note->clear();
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
    request.sourceBytes.assign(chosen.profileBytes.begin(), chosen.profileBytes.end());
    std::string colordWhy;
    OutputLock lock;
    if (!lock.Take(chosen.output.name, kOutputLockWait, &colordWhy)) {
        // Another command that holds the output on is not overwritten
        // through RandR; a lock file that cannot be had is a colord failure.
        if (lock.busy()) {
            *why = "route colord: " + colordWhy;
            return false;
        }
        return FallBack(chosen.output, ramp, colordWhy, note, why);
    }
    // What a step costs is the write itself, not the wait for another command.
    const auto start = std::chrono::steady_clock::now();
    const ColordRoute::Applied applied = colord_.Apply(request, RandrReadBack(randr_, chosen.output), &colordWhy);
    slowest_ = std::max(slowest_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    switch (applied) {
        case ColordRoute::Applied::kWritten: return true;
        case ColordRoute::Applied::kFailed: break;
        case ColordRoute::Applied::kOvertaken:
            // The default another program chose stays; RandR would only
            // fight the compositor that applies it.
            *why = "route colord: " + colordWhy;
            return false;
    }
    return FallBack(chosen.output, ramp, colordWhy, note, why);
}

bool ColordOutputRoute::TakeUserDefault(const std::string& output, UserDefault* chosen) {
    std::string ignored;
    OutputLock lock;
    if (!lock.Take(output, kChoiceLockWait, &ignored)) return false;
    return colord_.TakeUserDefault(output, chosen);
}

bool ColordOutputRoute::Reset(const ChosenOutput& chosen, std::string* note, std::string* why) {
    note->clear();
    const ColorRamp& calibration = chosen.characterisation.calibration;
    bool changed = false;
    std::string colordWhy;
    OutputLock lock;
    const bool locked = lock.Take(chosen.output.name, kOutputLockWait, &colordWhy);
    if (!locked && lock.busy()) {
        *why = "route colord: " + colordWhy;
        return false;
    }
    const ScreenOutput& output = chosen.output;
    const GammaWrite randrWrite = [this, &output](const ColorRamp& ramp, std::string* problem) {
        return randr_.Put(output, ramp, problem);
    };
    if (!locked || !colord_.Undo(output.name, calibration, randrWrite, RandrReadBack(randr_, output), &changed,
                                 note, &colordWhy)) {
        // The calibration through RandR lasts only until the next login
        // while colord's default is still ours: that is no reset.
        std::string kept;
        if (colord_.DefaultIsOurs(output.name, &kept)) {
            *why = "route colord: " + colordWhy + (kept == colordWhy ? "" : "; " + kept);
            return false;
        }
        return FallBack(output, calibration, colordWhy, note, why);
    }
    if (!changed) {
        *note = "nothing to undo through colord (no earlier 'ambrel set' there); "
                "'ambrel reset --via randr' puts the calibration on the CRTC";
    }
    return true;
}

}  // namespace ambrel_tool
