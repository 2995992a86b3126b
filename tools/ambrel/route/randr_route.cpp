#include "route/randr_route.h"

#include "screen/ramp_read_back.h"

namespace ambrel_tool {
namespace {

// A request and its reply on a local X server.
constexpr double kRandrStepSeconds = 0.005;

}  // namespace

double RandrRoute::StepSeconds() const { return kRandrStepSeconds; }

bool RandrRoute::ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) {
    return screen_.ReadGamma(output, planes, why);
}

bool RandrRoute::Put(const ScreenOutput& output, const ColorRamp& ramp, std::string* why) {
    if (!screen_.WriteRamp(output, ramp, why)) return false;
    if (!confirm_) return true;
    // RandR answers with what it holds at once.
    std::vector<uint16_t> planes[3];
    if (!ReadBack(output, planes, why)) {
        *why = "route randr: " + *why;
        return false;
    }
    if (ReadBackMatches(ramp, planes)) return true;
    const int distance = ReadBackDistance(ramp, planes);
    *why = "route randr: the ramp did not arrive on " + output.name + "'s CRTC (" +
           (distance < 0 ? std::string("it answered no ramp of its gamma size")
                         : "an entry is " + std::to_string(distance) + " off") +
           ")";
    return false;
}

bool RandrRoute::Write(const ChosenOutput& chosen, const ColorRamp& ramp, int, std::string* note,
                       std::string* why) {
    note->clear();
    return Put(chosen.output, ramp, why);
}

bool RandrRoute::Reset(const ChosenOutput& chosen, std::string* note, std::string* why) {
    note->clear();
    return Put(chosen.output, chosen.characterisation.calibration, why);
}

}  // namespace ambrel_tool
