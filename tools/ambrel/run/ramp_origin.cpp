#include "run/ramp_origin.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/kelvin_white.h"
#include "screen/output_ramp.h"
#include "screen/ramp_read_back.h"

namespace ambrel_tool {
namespace {

constexpr int kTop = AMBREL_RAMP_LEVELS - 1;

ColorRamp IdentityRamp() {
    ColorRamp ramp{};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i <= kTop; ++i) ramp.plane[c][i] = static_cast<uint16_t>(i * 257);
    }
    return ramp;
}

// Blue's top less red's: it rises with the temperature, whatever the
// brightness or the calibration's curves.
double Balance(const ColorRamp& ramp) { return double(ramp.plane[2][kTop]) - double(ramp.plane[0][kTop]); }

}  // namespace

bool IsResetRamp(const OutputCharacterisation& output, const std::vector<uint16_t> (&planes)[3]) {
    return ReadBackMatches(IdentityRamp(), planes) || ReadBackMatches(output.calibration, planes);
}

bool IsOwnRamp(const OutputCharacterisation& output, const std::vector<uint16_t> (&planes)[3]) {
    const size_t size = planes[0].size();
    if (size == 0 || planes[1].size() != size || planes[2].size() != size) return false;
    // Entry i of plane c is the calibration at i x gain_c, times the
    // brightness, and the largest gain is 1: the plane of that gain tops
    // out at its calibration's top times the brightness, the others below.
    double brightness = 0.0;
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        const double top = output.calibration.plane[c][kTop];
        if (top <= 0.0) return false;
        brightness = std::max(brightness, planes[c][size - 1] / top);
    }
    if (!(brightness >= ambrel::kLowestBrightness - 0.01) || brightness > 1.0 + 1e-3) return false;
    brightness = std::min(brightness, 1.0);
    ColorRamp calibration{};
    ambrel::ResampleCalibration(calibration, GainTriple{1.0, 1.0, 1.0}, brightness, output.calibration);
    if (ReadBackMatches(calibration, planes)) return true;

    // The temperature whose balance of blue and red is the one read back.
    const double wanted = double(planes[2][size - 1]) - double(planes[0][size - 1]);
    int32_t low = ambrel::kKelvinWhiteLowest, high = ambrel::kKelvinWhiteHighest;
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        if (Balance(ComputeOutputRamp(output, middle, brightness).ramp) < wanted) {
            low = middle;
        } else {
            high = middle;
        }
    }
    for (int32_t kelvin = low - 2; kelvin <= high + 2; ++kelvin) {
        if (ReadBackMatches(ComputeOutputRamp(output, kelvin, brightness).ramp, planes)) return true;
    }
    return false;
}

}  // namespace ambrel_tool
