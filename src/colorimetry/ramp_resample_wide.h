// The AVX-512BW plane kernel of ResampleRamp, built on x86-64 with GCC (its
// code is compiled for those instructions alone, so the rest of the library
// runs on any x86-64 processor) and called only where the processor has them.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define AMBREL_WIDE_RESAMPLE 1

namespace ambrel {

// destination[i] = source[RampIndex((i * gain) * boost)], for any gain and boost.
void ResamplePlaneWide(uint16_t* destination, double gain, double boost, const uint16_t* source);

}  // namespace ambrel

#endif
