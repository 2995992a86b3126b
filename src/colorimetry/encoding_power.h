// The gain encoding's power, base^0.45454545454545453, at the cost of a few
// dozen IEEE operations: the same bits as RoundedPower(base, that exponent)
// on every target, because it returns a result only when that result is
// certainly the correctly rounded one, and asks RoundedPower otherwise.
#pragma once

#include <cstdint>
#include <cstring>

#include "colorimetry/double_double.h"
#include "colorimetry/encoding_power_tables.h"

namespace ambrel {

// The fast path's error bound, relative: 2^-67.
constexpr double kEncodingPowerErrorBound = 0x1p-67;

// RoundedPower(base, kEncodingExponent), for the bases the fast path leaves.
double EncodingPowerFallback(double base);

namespace encoding_power {

inline uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

constexpr uint64_t kMantissaBits = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kExponentOfOne = 0x3FF0000000000000ull;

}  // namespace encoding_power

// ---------------------------------------------------------------- the method
// x = 2^-e m, m in [1, 2), e = 0..127; c = 1 + i / 256 the point nearest m,
// u = m - c (exact: |u| <= 2^-9, Sterbenz), t = u / c, so that
//   x^p = 2^(-e p) c^p (1 + t)^p,   (1 + t)^p = 1 + p t + C2 t^2 + ... + C6 t^6 + R
// with C_n = C(p, n). The two powers come from the tables; p t is formed as a
// double-double, the terms from t^2 on in plain double from t's high part.
// Two bases go through it side by side, each lane its own table entries.
//
// ------------------------------------------------------- the error, proven
// Relative to Q = 2^(-e p) c^p, with |t| <= 2^-9 (|u| <= 2^-9, c >= 1) and
// |C2| < 0.12397, |C7| < 0.01730, |C_n| decreasing:
//  (1) truncation: |R| <= |C7| |t|^7 / (1 - |t|)                   < 2^-68.85
//  (2) the t^2..t^6 terms evaluated in double (Estrin's scheme): C2 rounded,
//      C2 + C3 t and the last addition, t.hi^2 and the product by it, five
//      roundings of 2^-53 on a value below 0.1240 * 2^-18 (the other
//      roundings are scaled by t or t^2)                              < 2^-71.68
//  (3) t.hi for t in those terms: |t.lo| <= 2^-52 |t|, so the change is at
//      most 2 |C2| |t| |t.lo|                                        < 2^-72.0
//  (4) t itself: 1 / c held as reciprocal + remainder to 2^-106, the rounding
//      of u * remainder and of t.lo, scaled by p |u|                  < 2^-112
//  (5) p t: TwoProduct exact, p t.lo and the sum rounded              < 2^-113
//  (6) the tables to 2^-105 each, their product's cross terms rounded
//      and T.lo E.lo dropped                                          < 2^-103
//  (7) assembling y = Q (1 + s): Q.hi sLo rounded, the rounding of sLo, the
//      two additions on parts below 2^-20.9 Q (low, h.lo + low), the sums of
//      the parts below 2^-52 Q                                        < 2^-72.0
// Sum: below 2^-68.40 |Q|, and |Q| <= |y| (1 + 2^-9), so |hi + lo - y| < 2^-68.3 |hi|:
// kEncodingPowerErrorBound = 2^-67 keeps a factor of 2.5 to spare. The test
// beside the MPFR one (tests/power/) measures the error where (1) is largest, |t| near 2^-9.
//
// ----------------------------------------------------- the rounding (Ziv's)
// hi = RN(hi + lo) with lo the exact rest; the exact power lies within
// hi 2^-67 of hi + lo. When that interval stays on hi's side of the midpoint
// to the neighbour on lo's side, hi is the correctly rounded power, which is
// what RoundedPower gives (its own error is near 2^-90); otherwise (about one
// base in 13000) RoundedPower decides.

// One base's share of the method: its table entries and m - c, or false for
// a base outside [2^-127, 2).
struct EncodingPowerLane {
    const EncodingPowerPoint* point;
    const DoubleDouble* ofTwo;
    double u;
};

inline bool EncodingPowerLaneOf(double base, EncodingPowerLane& lane) {
    using namespace encoding_power;
    const uint64_t b = Bits(base);
    const uint64_t signAndExponent = b >> 52;
    // Positive, normal, in [2^-127, 2): one unsigned comparison.
    if (signAndExponent - (1023 - kEncodingLowestExponent) >
        static_cast<uint64_t>(kEncodingLowestExponent)) {
        return false;
    }
    const int e = 1023 - static_cast<int>(signAndExponent);
    const uint64_t i = (((b >> 43) & 0x1FF) + 1) >> 1;  // the nearest point, ties up
    const double m = FromBits((b & kMantissaBits) | kExponentOfOne);
    const double c = FromBits(kExponentOfOne + (i << 44));  // 1 + i / 256; 2 for i = 256
    lane.point = &kEncodingPowerPoints[i];
    lane.ofTwo = &kEncodingPowerOfTwo[e];
    lane.u = m - c;
    return true;
}

// The fast path's unrounded results hi + lo for two bases at once, each
// within kEncodingPowerErrorBound of the exact power relative to hi and each
// exactly what the method gives that base alone; a lane whose base is outside
// [2^-127, 2) is computed for the base 1 and reported false.
inline void EncodingPowerExpansions(double first, double second, DoublePair& hi, DoublePair& lo,
                                    bool& firstInRange, bool& secondInRange) {
    const EncodingPowerLane one{&kEncodingPowerPoints[0], &kEncodingPowerOfTwo[0], 0.0};
    EncodingPowerLane l0 = one, l1 = one;
    firstInRange = EncodingPowerLaneOf(first, l0);
    secondInRange = EncodingPowerLaneOf(second, l1);
    const DoublePair u = MakePair(l0.u, l1.u);

    DoubleDoublePair t = TwoProduct(u, MakePair(l0.point->reciprocal, l1.point->reciprocal));
    t.lo += u * MakePair(l0.point->reciprocalRemainder, l1.point->reciprocalRemainder);

    const DoublePair p = MakePair(kEncodingExponent, kEncodingExponent);
    DoubleDoublePair a = TwoProduct(p, t.hi);
    a.lo += p * t.lo;
    const double* k = kEncodingSeries;
    const DoublePair t2 = t.hi * t.hi;
    const DoublePair q = (k[0] + k[1] * t.hi) + t2 * ((k[2] + k[3] * t.hi) + t2 * k[4]);
    const DoublePair sLo = a.lo + t2 * q;

    const DoublePair powerHi = MakePair(l0.point->power.hi, l1.point->power.hi);
    const DoublePair powerLo = MakePair(l0.point->power.lo, l1.point->power.lo);
    const DoublePair ofTwoHi = MakePair(l0.ofTwo->hi, l1.ofTwo->hi);
    const DoublePair ofTwoLo = MakePair(l0.ofTwo->lo, l1.ofTwo->lo);
    DoubleDoublePair product = TwoProduct(powerHi, ofTwoHi);
    product.lo += powerHi * ofTwoLo + powerLo * ofTwoHi;

    const DoubleDoublePair lead = TwoProduct(product.hi, a.hi);
    const DoublePair small = (lead.lo + product.lo) + product.lo * a.hi;
    const DoublePair low = small + product.hi * sLo;
    const DoubleDoublePair h = QuickTwoSum(product.hi, lead.hi);
    const DoubleDoublePair y = QuickTwoSum(h.hi, h.lo + low);
    hi = y.hi;
    lo = y.lo;
}

// One base: false (and nothing written) for a base outside [2^-127, 2).
inline bool EncodingPowerExpansion(double base, double& hi, double& lo) {
    DoublePair h, l;
    bool inRange, unused;
    EncodingPowerExpansions(base, base, h, l, inRange, unused);
    if (!inRange) return false;
    hi = h[0];
    lo = l[0];
    return true;
}

// True when hi is certainly the correctly rounded power whose expansion is hi + lo.
inline bool IsCertainlyRounded(double hi, double lo) {
    using namespace encoding_power;
    // hi >= 2^-58, so these are normal numbers.
    const uint64_t hb = Bits(hi);
    const double halfUp = FromBits((hb & ~kMantissaBits) - (53ull << 52));  // half an ulp
    const double halfDown = (hb & kMantissaBits) == 0 ? halfUp * 0.5 : halfUp;
    const double margin = hi * kEncodingPowerErrorBound;
    // RN is monotonic: a rounded sum below a power of two is a sum below it.
    return lo >= 0.0 ? lo + margin < halfUp : margin - lo < halfDown;
}

// The powers of two bases, computed side by side.
inline void EncodingPowers(double first, double second, double& firstPower,
                           double& secondPower) {
    DoublePair hi, lo;
    bool firstInRange, secondInRange;
    EncodingPowerExpansions(first, second, hi, lo, firstInRange, secondInRange);
    firstPower = firstInRange && IsCertainlyRounded(hi[0], lo[0])
                     ? hi[0]
                     : EncodingPowerFallback(first);
    secondPower = secondInRange && IsCertainlyRounded(hi[1], lo[1])
                      ? hi[1]
                      : EncodingPowerFallback(second);
}

inline double EncodingPower(double base) {
    double hi, lo;
    if (EncodingPowerExpansion(base, hi, lo) && IsCertainlyRounded(hi, lo)) return hi;
    return EncodingPowerFallback(base);
}

}  // namespace ambrel
