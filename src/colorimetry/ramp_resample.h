// Re-indexing a ramp by a gain triple, and the index rule every ramp here uses.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// Truncates value + 0.5 to a ramp index. The gains live in the host-visible
// record: whatever a host wrote there, the index stays inside the ramp (held at
// 255 past the top, as the brightened variants do, and at 0 below the bottom or
// for NaN). Inline: it runs once per entry in the ramp loops.
inline int RampIndex(double value) {
    const double shifted = value + 0.5;
    if (!(shifted >= 0.0)) return 0;
    if (shifted >= 255.0) return 255;
    return static_cast<int>(shifted);
}

// A gain in 0..1 (all that the solver produces) keeps i * gain + 0.5 within
// 0..255.5, where truncation alone is RampIndex; any other gain (only a host
// writes one) needs its holds.
inline bool IsHeldGain(double gain) { return !(gain >= 0.0 && gain <= 1.0); }

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source);

// ResampleRamp with each level's product scaled once more, entry i of a plane
// at RampIndex((i * gain) * boost): the brightened ramps, held at the top.
// A boost of 1 gives ResampleRamp's ramp.
void ResampleRampBoosted(ColorRamp& destination, const GainTriple& gains, double boost,
                         const ColorRamp& source);

// The kernels ResampleRamp chooses from, each giving every entry exactly as
// RampIndex does: the portable one (SSE2 where the target has it, plain code
// elsewhere) and, on x86-64 processors with AVX-512BW, the wide one, which
// holds a whole plane in registers and looks 32 entries up at once.
enum ResampleKernel : int32_t {
    PortableResample = 0,
    WideResample = 1,
};
bool IsResampleKernelAvailable(ResampleKernel kernel);
// kernel must be available.
void ResampleRampWith(ResampleKernel kernel, ColorRamp& destination, const GainTriple& gains,
                      double boost, const ColorRamp& source);

void FillIdentityRamp(ColorRamp& ramp);

}  // namespace ambrel
