#include "colorimetry/ramp_resample.h"

namespace ambrel {

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    const double g[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    // The indices first, in a loop without loads that vectorises; then the look-up.
    int index[AMBREL_RAMP_PLANES][AMBREL_RAMP_LEVELS];
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) index[c][i] = RampIndex(i * g[c]);
    }
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
            destination.plane[c][i] = source.plane[c][index[c][i]];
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
