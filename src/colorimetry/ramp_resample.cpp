#include "colorimetry/ramp_resample.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colorimetry/ramp_resample_wide.h"

namespace ambrel {
namespace {

#if defined(__SSE2__)

// Two levels' indices, RampIndex((level * gain) * boost) each: the product
// and i * gain + 0.5 rounded as the scalar rule rounds them, truncated; when
// held, at 0 (NaN included: MAXPD gives its second operand then) and at 255.
inline __m128i PairIndices(__m128d levels, __m128d gain, __m128d boost, bool boosted,
                           bool held) {
    __m128d product = _mm_mul_pd(levels, gain);
    if (boosted) product = _mm_mul_pd(product, boost);
    __m128d shifted = _mm_add_pd(product, _mm_set1_pd(0.5));
    if (held) shifted = _mm_min_pd(_mm_max_pd(shifted, _mm_setzero_pd()), _mm_set1_pd(255.0));
    return _mm_cvttpd_epi32(shifted);
}

// Eight levels a step, their indices packed to 16 bits and taken two at a
// time out of the register into the loads. Each step's levels come from its
// first by one addition each, so the loop carries one addition, not four.
// Always inlined, so that each caller's constant flags leave no test in the loop.
__attribute__((always_inline)) inline void ResamplePlaneWith(uint16_t* destination, double gain,
                                                             double boost, const uint16_t* source,
                                                             bool boosted, bool held) {
    const __m128d g = _mm_set1_pd(gain), b = _mm_set1_pd(boost);
    const __m128d two = _mm_set1_pd(2.0), four = _mm_set1_pd(4.0), six = _mm_set1_pd(6.0);
    const __m128d eight = _mm_set1_pd(8.0);
    __m128d levels = _mm_set_pd(1.0, 0.0);
    for (int i = 0; i < AMBREL_RAMP_LEVELS; i += 8) {
        const __m128i low =
            _mm_unpacklo_epi64(PairIndices(levels, g, b, boosted, held),
                               PairIndices(_mm_add_pd(levels, two), g, b, boosted, held));
        const __m128i high =
            _mm_unpacklo_epi64(PairIndices(_mm_add_pd(levels, four), g, b, boosted, held),
                               PairIndices(_mm_add_pd(levels, six), g, b, boosted, held));
        const __m128i index = _mm_packs_epi32(low, high);  // 0..255 fit
        const uint32_t i01 = static_cast<uint32_t>(_mm_cvtsi128_si32(index));
        const uint32_t i23 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(index, 4)));
        const uint32_t i45 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(index, 8)));
        const uint32_t i67 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(index, 12)));
        destination[i + 0] = source[i01 & 0xFFFF];
        destination[i + 1] = source[i01 >> 16];
        destination[i + 2] = source[i23 & 0xFFFF];
        destination[i + 3] = source[i23 >> 16];
        destination[i + 4] = source[i45 & 0xFFFF];
        destination[i + 5] = source[i45 >> 16];
        destination[i + 6] = source[i67 & 0xFFFF];
        destination[i + 7] = source[i67 >> 16];
        levels = _mm_add_pd(levels, eight);
    }
}

// The plain resampling (boost 1, gain in 0..1) is the common case: it has a
// loop of its own, without the second product or the holds, and each loop
// stays a function of its own so that its loads keep one base register.
__attribute__((noinline)) void ResamplePlainPlane(uint16_t* destination, double gain,
                                                  const uint16_t* source) {
    ResamplePlaneWith(destination, gain, 1.0, source, false, false);
}

__attribute__((noinline)) void ResampleHeldPlane(uint16_t* destination, double gain,
                                                 double boost, const uint16_t* source) {
    ResamplePlaneWith(destination, gain, boost, source, boost != 1.0, true);
}

void ResamplePlane(uint16_t* destination, double gain, double boost, const uint16_t* source) {
    if (boost == 1.0 && !IsHeldGain(gain)) {
        ResamplePlainPlane(destination, gain, source);
    } else {
        ResampleHeldPlane(destination, gain, boost, source);
    }
}

#else

void ResamplePlane(uint16_t* destination, double gain, double boost, const uint16_t* source) {
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        destination[i] = source[RampIndex((i * gain) * boost)];
    }
}

#endif

bool HasWideKernel() {
#if defined(AMBREL_WIDE_RESAMPLE)
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }();
    return available;
#else
    return false;
#endif
}

}  // namespace

bool IsResampleKernelAvailable(ResampleKernel kernel) {
    return kernel == PortableResample || (kernel == WideResample && HasWideKernel());
}

// Each plane in one pass, indices and look-up together.
void ResampleRampWith(ResampleKernel kernel, ColorRamp& destination, const GainTriple& gains,
                      double boost, const ColorRamp& source) {
    const double planeGain[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
#if defined(AMBREL_WIDE_RESAMPLE)
        if (kernel == WideResample) {
            ResamplePlaneWide(destination.plane[c], planeGain[c], boost, source.plane[c]);
            continue;
        }
#else
        static_cast<void>(kernel);
#endif
        ResamplePlane(destination.plane[c], planeGain[c], boost, source.plane[c]);
    }
}

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    ResampleRampBoosted(destination, gains, 1.0, source);
}

void ResampleRampBoosted(ColorRamp& destination, const GainTriple& gains, double boost,
                         const ColorRamp& source) {
    ResampleRampWith(HasWideKernel() ? WideResample : PortableResample, destination, gains,
                     boost, source);
}

void FillIdentityRamp(ColorRamp& ramp) {
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            ramp.plane[c][i] = static_cast<uint16_t>(i << 8);  // top entry 0xFF00, not 0xFFFF
        }
    }
}

}  // namespace ambrel
