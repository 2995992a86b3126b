#include "colorimetry/ramp_resample.h"

namespace ambrel {

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    const double g[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    // The indices first, then the look-up. A gain in 0..1 (all that the solver
    // produces) keeps i * gain + 0.5 within 0..255.5, so its truncation is
    // RampIndex without the holds, in a loop that vectorises.
    int index[AMBREL_RAMP_PLANES][AMBREL_RAMP_LEVELS];
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        const double gain = g[c];
        if (gain >= 0.0 && gain <= 1.0) {
            for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
                index[c][i] = static_cast<int>(i * gain + 0.5);
            }
        } else {
            for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) index[c][i] = RampIndex(i * gain);
        }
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
