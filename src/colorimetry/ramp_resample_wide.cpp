#include "colorimetry/ramp_resample_wide.h"

#if defined(AMBREL_WIDE_RESAMPLE)

// GCC 12's AVX-512 intrinsics fill their unused operands with a
// self-initialised register, which its own warnings take for a fault.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "ambrel/ambrel.h"

namespace ambrel {

// The plane's 256 entries sit in eight registers of 32; VPERMI2W looks up 32
// indices in a pair of them (64 entries) at once, and bits 6 and 7 of each
// index choose among the four pairs' answers. The indices are computed as the
// portable kernel does, eight levels to a register: (i * gain) * boost + 0.5
// (no fused multiply-add), held at 0 (NaN included: MAXPD gives its second
// operand then) and 255, truncated. Both steps are taken for every plane, as
// they change no index of a plain one (a product by 1 is exact, and 255.5
// truncates to 255 as its hold does) and cost less here than a branch.
__attribute__((target("avx512f,avx512bw"))) void ResamplePlaneWide(uint16_t* destination,
                                                                     double gain, double boost,
                                                                     const uint16_t* source) {
    static_assert(AMBREL_RAMP_LEVELS == 256, "eight registers of 32 entries");
    __m512i table[8];
    for (int k = 0; k < 8; ++k) table[k] = _mm512_loadu_si512(source + 32 * k);
    const __m512d g = _mm512_set1_pd(gain), b = _mm512_set1_pd(boost);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d zero = _mm512_setzero_pd(), top = _mm512_set1_pd(255.0);
    const __m512d eight = _mm512_set1_pd(8.0);
    const __m512i bit6 = _mm512_set1_epi16(64), bit7 = _mm512_set1_epi16(128);
    __m512d levels = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
    for (int i = 0; i < AMBREL_RAMP_LEVELS; i += 32) {
        __m256i quarter[4];
        for (int q = 0; q < 4; ++q) {
            const __m512d product = _mm512_mul_pd(_mm512_mul_pd(levels, g), b);
            const __m512d shifted = _mm512_add_pd(product, half);
            quarter[q] = _mm512_cvttpd_epi32(_mm512_min_pd(_mm512_max_pd(shifted, zero), top));
            levels = _mm512_add_pd(levels, eight);
        }
        const __m256i low = _mm512_cvtepi32_epi16(
            _mm512_inserti64x4(_mm512_castsi256_si512(quarter[0]), quarter[1], 1));
        const __m256i high = _mm512_cvtepi32_epi16(
            _mm512_inserti64x4(_mm512_castsi256_si512(quarter[2]), quarter[3], 1));
        const __m512i index = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        const __m512i r0 = _mm512_permutex2var_epi16(table[0], index, table[1]);
        const __m512i r1 = _mm512_permutex2var_epi16(table[2], index, table[3]);
        const __m512i r2 = _mm512_permutex2var_epi16(table[4], index, table[5]);
        const __m512i r3 = _mm512_permutex2var_epi16(table[6], index, table[7]);
        const __mmask32 second = _mm512_test_epi16_mask(index, bit6);
        const __mmask32 upper = _mm512_test_epi16_mask(index, bit7);
        const __m512i lower = _mm512_mask_blend_epi16(second, r0, r1);
        const __m512i higher = _mm512_mask_blend_epi16(second, r2, r3);
        _mm512_storeu_si512(destination + i, _mm512_mask_blend_epi16(upper, lower, higher));
    }
}

}  // namespace ambrel

#endif
