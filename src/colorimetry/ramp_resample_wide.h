// The AVX-512BW plane kernel of ResampleRamp, built on x86-64 with GCC (its
// code is compiled for those instructions alone, so the rest of the library
// runs on any x86-64 processor) and called only where the processor has them.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define AMBREL_WIDE_RESAMPLE 1

namespace ambrel {

// destination[i] = source[RampIndex((i * gain) * boost)]; held: the gain or
// the boost is outside 0..1, so the index must be held at 0 (NaN included)
// and 255.
void ResamplePlaneWide(uint16_t* destination, double gain, double boost, const uint16_t* source,
                       bool held);

}  // namespace ambrel

#endif
