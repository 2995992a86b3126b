#include "colorimetry/calibration_resample.h"

#include <cmath>

namespace ambrel {
namespace {

constexpr int kTop = AMBREL_RAMP_LEVELS - 1;

double Held(double value, double low, double high) {
    if (!(value >= low)) return low;  // NaN too
    if (value > high) return high;
    return value;
}

// The calibration at a position between two of its entries.
double Interpolated(const uint16_t* plane, double position) {
    const int low = static_cast<int>(position);
    if (low >= kTop) return plane[kTop];
    const double t = position - low;
    return plane[low] * (1.0 - t) + plane[low + 1] * t;
}

uint16_t Rounded(double level) { return static_cast<uint16_t>(Held(std::nearbyint(level), 0.0, 65535.0)); }

// Neighbours that the calibration keeps apart but rounding merged: forward
// from the bottom (each level one step past its neighbour when it must be,
// level with it where the calibration is flat), then back from the top for
// what the forward pass could not lift past 65535 or lower past 0.
void KeepLevelsApart(uint16_t* out, const double* exact) {
    for (int i = 1; i <= kTop; ++i) {
        const int before = out[i - 1];
        if (exact[i] > exact[i - 1]) {
            if (out[i] <= before && before < 65535) out[i] = static_cast<uint16_t>(before + 1);
        } else if (exact[i] < exact[i - 1]) {
            if (out[i] >= before && before > 0) out[i] = static_cast<uint16_t>(before - 1);
        } else {
            out[i] = out[i - 1];
        }
    }
    for (int i = kTop - 1; i >= 0; --i) {
        const int after = out[i + 1];
        if (exact[i] < exact[i + 1]) {
            if (out[i] >= after && after > 0) out[i] = static_cast<uint16_t>(after - 1);
        } else if (exact[i] > exact[i + 1]) {
            if (out[i] <= after && after < 65535) out[i] = static_cast<uint16_t>(after + 1);
        } else {
            out[i] = out[i + 1];
        }
    }
}

}  // namespace

void ResampleCalibration(ColorRamp& destination, const GainTriple& gains, double brightness,
                         const ColorRamp& calibration) {
    const double g[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    const double scale = Held(brightness, 0.0, 1.0);
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        const double gain = std::isnan(g[c]) ? 0.0 : g[c];
        double exact[AMBREL_RAMP_LEVELS];
        for (int i = 0; i <= kTop; ++i) {
            exact[i] = Interpolated(calibration.plane[c], Held(i * gain, 0.0, kTop));
            destination.plane[c][i] = Rounded(exact[i] * scale);
        }
        // A zero brightness keeps nothing apart: there is nothing to see.
        if (scale > 0.0) KeepLevelsApart(destination.plane[c], exact);
    }
}

}  // namespace ambrel
