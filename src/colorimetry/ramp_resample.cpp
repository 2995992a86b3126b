#include "colorimetry/ramp_resample.h"

namespace ambrel {

int RampIndex(double value) {
    const double shifted = value + 0.5;
    // The gains live in the host-visible record: whatever a host wrote there,
    // the index stays inside the ramp (held at 255 past the top, as the
    // brightened variants do, and at 0 below the bottom or for NaN).
    if (!(shifted >= 0.0)) return 0;
    if (shifted >= 255.0) return 255;
    return static_cast<int>(shifted);
}

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    const double g[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
            destination.plane[c][i] = source.plane[c][RampIndex(i * g[c])];
        }
    }
}

void FillIdentityRamp(ColorRamp& ramp) {
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            ramp.plane[c][i] = static_cast<uint16_t>(i << 8);  // top entry 0xFF00, not 0xFFFF
        }
    }
}

}  // namespace ambrel
