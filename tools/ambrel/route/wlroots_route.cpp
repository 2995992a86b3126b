#include "route/wlroots_route.h"

namespace ambrel_tool {
namespace {

// A memfd written and a roundtrip to a local compositor.
constexpr double kWlrootsStepSeconds = 0.005;

}  // namespace

double WlrootsRoute::StepSeconds() const { return kWlrootsStepSeconds; }

bool WlrootsRoute::Write(const ChosenOutput& chosen, const ColorRamp& ramp, int, std::string* note,
                         std::string* why) {
    note->clear();
    if (screen_.WriteRamp(chosen.output, ramp, why)) return true;
    *why = "route wlroots: " + *why;
    return false;
}

bool WlrootsRoute::Reset(const ChosenOutput& chosen, std::string* note, std::string* why) {
    return Write(chosen, chosen.characterisation.calibration, 0, note, why);
}

bool WlrootsRoute::ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) {
    return screen_.ReadGamma(output, planes, why);
}

}  // namespace ambrel_tool
