#include "screen/output_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/cct_conversions.h"
#include "colorimetry/kelvin_white.h"
#include "colorimetry/white_point_solver.h"

namespace ambrel_tool {
namespace {

// Fine enough that the white reached is the nearest a user could tell apart.
constexpr int32_t kWalkStep = 10;

int32_t Held(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

bool Inside(const OutputCharacterisation& o, const Chromaticity& target) {
    return ambrel::IsInsidePrimaryTriangle(ambrel::ChromaticityFromXYZ(o.red),
                                           ambrel::ChromaticityFromXYZ(o.green),
                                           ambrel::ChromaticityFromXYZ(o.blue), target);
}

}  // namespace

OutputRamp ComputeOutputRamp(const OutputCharacterisation& output, int32_t kelvin, double brightness) {
    OutputRamp r;
    r.requestedKelvin = Held(kelvin, ambrel::kKelvinWhiteLowest, ambrel::kKelvinWhiteHighest);
    r.brightness = std::isnan(brightness) || brightness > 1.0 ? 1.0
                   : brightness < ambrel::kLowestBrightness ? ambrel::kLowestBrightness
                                                            : brightness;
    r.kelvin = r.requestedKelvin;
    r.coolerThanOutput = r.requestedKelvin > output.whiteKelvin;
    r.target = ambrel::KelvinWhite(r.kelvin);
    // A white the primaries cannot make: walk toward the output's own
    // temperature until one they can, as the library's solver walks its
    // relative targets; past it, the output's own white.
    const int32_t toward = output.whiteKelvin;
    while (!Inside(output, r.target)) {
        r.movedIntoTriangle = true;
        if (r.kelvin == toward) {
            r.panelWhite = true;
            r.target = output.whiteXy;
            break;
        }
        r.kelvin = r.kelvin < toward ? std::min(r.kelvin + kWalkStep, toward)
                                     : std::max(r.kelvin - kWalkStep, toward);
        r.target = ambrel::KelvinWhite(r.kelvin);
    }
    r.gains = ambrel::SolveWhitePointGains(output.red, output.green, output.blue, output.white,
                                           ambrel::FixedChromaticity, r.target, 0, 0, nullptr,
                                           nullptr, nullptr);
    ambrel::ResampleCalibration(r.ramp, r.gains, r.brightness, output.calibration);
    return r;
}

std::string CoolerThanOutputText(const OutputCharacterisation& output, int32_t kelvin) {
    return CoolerThanPanelText(kelvin, output.whiteKelvin);
}

std::vector<std::string> RampNotes(const OutputCharacterisation& output, const OutputRamp& ramp, const char* what) {
    std::vector<std::string> notes;
    const std::string kelvin = std::to_string(ramp.requestedKelvin) + " K";
    if (ramp.panelWhite) {
        notes.push_back("no white from " + kelvin + " to the " + what +
                        "'s own lies inside its primaries: its own white is kept");
    } else if (ramp.movedIntoTriangle) {
        notes.push_back("the white of " + kelvin + " lies outside the " + what + "'s primaries; " +
                        std::to_string(ramp.kelvin) + " K is the nearest inside");
    }
    const std::string cooler = CoolerThanOutputText(output, ramp.requestedKelvin);
    if (!cooler.empty()) notes.push_back(cooler);
    return notes;
}

std::string CoolerThanPanelText(int32_t kelvin, int32_t panelKelvin) {
    if (kelvin <= panelKelvin) return std::string();
    return std::to_string(kelvin) + " K is cooler than this panel's white, " +
           std::to_string(panelKelvin) + " K: the screen gets bluer";
}

ColorRamp MixedRamp(const ColorRamp& from, const ColorRamp& to, double share) {
    ColorRamp ramp{};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            const double a = from.plane[c][i], b = to.plane[c][i];
            ramp.plane[c][i] = static_cast<uint16_t>(std::lround(a + (b - a) * share));
        }
    }
    return ramp;
}

int LargestRampChange(const ColorRamp& a, const ColorRamp& b) {
    int largest = 0;
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) largest = std::max(largest, std::abs(a.plane[c][i] - b.plane[c][i]));
    }
    return largest;
}

}  // namespace ambrel_tool
