#include "colorimetry/ramp_resample.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ambrel {
namespace {

#if defined(__SSE2__)

// Two levels' indices, RampIndex(level * gain) each: i * gain + 0.5 as the
// scalar rule rounds it, truncated. Held at 0 (NaN included: MAXPD gives its
// second operand then) and at 255 when the gain needs it.
template <bool kHeld>
inline __m128i PairIndices(__m128d levels, __m128d gain) {
    __m128d shifted = _mm_add_pd(_mm_mul_pd(levels, gain), _mm_set1_pd(0.5));
    if (kHeld) shifted = _mm_min_pd(_mm_max_pd(shifted, _mm_setzero_pd()), _mm_set1_pd(255.0));
    return _mm_cvttpd_epi32(shifted);
}

// Eight levels a step: their indices packed to 16 bits, each taken out of
// the register straight into its load.
template <bool kHeld>
void ResamplePlaneWith(uint16_t* destination, double gain, const uint16_t* source) {
    const __m128d g = _mm_set1_pd(gain);
    const __m128d two = _mm_set1_pd(2.0);
    __m128d levels = _mm_set_pd(1.0, 0.0);
    for (int i = 0; i < AMBREL_RAMP_LEVELS; i += 8) {
        const __m128d levels2 = _mm_add_pd(levels, two);
        const __m128d levels4 = _mm_add_pd(levels2, two);
        const __m128d levels6 = _mm_add_pd(levels4, two);
        const __m128i low = _mm_unpacklo_epi64(PairIndices<kHeld>(levels, g),
                                               PairIndices<kHeld>(levels2, g));
        const __m128i high = _mm_unpacklo_epi64(PairIndices<kHeld>(levels4, g),
                                                PairIndices<kHeld>(levels6, g));
        const __m128i index = _mm_packs_epi32(low, high);  // 0..255 fit
        destination[i + 0] = source[_mm_extract_epi16(index, 0)];
        destination[i + 1] = source[_mm_extract_epi16(index, 1)];
        destination[i + 2] = source[_mm_extract_epi16(index, 2)];
        destination[i + 3] = source[_mm_extract_epi16(index, 3)];
        destination[i + 4] = source[_mm_extract_epi16(index, 4)];
        destination[i + 5] = source[_mm_extract_epi16(index, 5)];
        destination[i + 6] = source[_mm_extract_epi16(index, 6)];
        destination[i + 7] = source[_mm_extract_epi16(index, 7)];
        levels = _mm_add_pd(levels6, two);
    }
}

// A gain in 0..1 keeps i * gain + 0.5 within 0..255.5, where truncation
// alone is RampIndex.
void ResamplePlane(uint16_t* destination, double gain, const uint16_t* source) {
    if (gain >= 0.0 && gain <= 1.0) {
        ResamplePlaneWith<false>(destination, gain, source);
    } else {
        ResamplePlaneWith<true>(destination, gain, source);
    }
}

#else

void ResamplePlane(uint16_t* destination, double gain, const uint16_t* source) {
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) destination[i] = source[RampIndex(i * gain)];
}

#endif

}  // namespace

// Each plane in one pass, indices and look-up together. The index rule is
// RampIndex's for every gain a host may have written, so a gain in 0..1 (all
// that the solver produces) takes i * gain + 0.5 truncated.
void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    ResamplePlane(destination.plane[0], gains.red, source.plane[0]);
    ResamplePlane(destination.plane[1], gains.green, source.plane[1]);
    ResamplePlane(destination.plane[2], gains.blue, source.plane[2]);
}

void FillIdentityRamp(ColorRamp& ramp) {
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            ramp.plane[c][i] = static_cast<uint16_t>(i << 8);  // top entry 0xFF00, not 0xFFFF
        }
    }
}

}  // namespace ambrel
