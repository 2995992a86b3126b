#include "colorimetry/encoding_power.h"

#include <cstdint>
#include <cstring>

#include "colorimetry/double_double.h"
#include "colorimetry/encoding_power_tables.h"
#include "colorimetry/rounded_power.h"

namespace ambrel {
namespace {

uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

constexpr uint64_t kMantissaBits = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kExponentOfOne = 0x3FF0000000000000ull;

}  // namespace

// ---------------------------------------------------------------- the method
// x = 2^-e m, m in [1, 2), e = 0..127; c = 1 + i / 256 the point nearest m,
// u = m - c (exact: |u| <= 2^-9, Sterbenz), t = u / c, so that
//   x^p = 2^(-e p) c^p (1 + t)^p,   (1 + t)^p = 1 + p t + C2 t^2 + ... + C6 t^6 + R
// with C_n = C(p, n). The two powers come from the tables; p t is formed as a
// double-double, the terms from t^2 on in plain double from t's high part.
//
// ------------------------------------------------------- the error, proven
// Relative to Q = 2^(-e p) c^p, with |t| <= 2^-9 (|u| <= 2^-9, c >= 1) and
// |C2| < 0.12397, |C7| < 0.01730, |C_n| decreasing:
//  (1) truncation: |R| <= |C7| |t|^7 / (1 - |t|)                   < 2^-68.85
//  (2) the t^2..t^6 terms evaluated in double: C2 rounded, Horner's last
//      addition, t.hi^2 and the product by it, four roundings of 2^-53 on a
//      value below 0.1240 * 2^-18 (the inner roundings are scaled by |t|) < 2^-71.99
//  (3) t.hi for t in those terms: |t.lo| <= 2^-52 |t|, so the change is at
//      most 2 |C2| |t| |t.lo|                                        < 2^-72.0
//  (4) t itself: 1 / c held as reciprocal + remainder to 2^-106, the rounding
//      of u * remainder and of t.lo, scaled by p |u|                  < 2^-112
//  (5) p t: TwoProduct exact, p t.lo and the sum rounded              < 2^-113
//  (6) the tables to 2^-105 each, their product's cross terms rounded
//      and T.lo E.lo dropped                                          < 2^-103
//  (7) assembling y = Q (1 + s): Q.hi sLo rounded, the rounding of sLo, four
//      additions on parts below 2^-20.9 Q (low, h.lo + low)       < 2^-74.0 + 2^-74.0 + 2^-71.9
// Sum: below 2^-68.36 |Q|, and |Q| <= |y| (1 + 2^-9), so |hi + lo - y| < 2^-68.3 |hi|:
// kEncodingPowerErrorBound = 2^-67 keeps a factor of 2.5 to spare. The test
// beside the MPFR one measures the error where (1) is largest, |t| near 2^-9.
//
// ----------------------------------------------------- the rounding (Ziv's)
// hi = RN(hi + lo) with lo the exact rest; the exact power lies within
// hi 2^-67 of hi + lo. When that interval stays on hi's side of the midpoint
// to the neighbour on lo's side, hi is the correctly rounded power, which is
// what RoundedPower gives (its own error is near 2^-90); otherwise (about one
// base in 16000) RoundedPower decides.

bool EncodingPowerExpansion(double base, double& hi, double& lo) {
    const uint64_t b = Bits(base);
    const uint64_t signAndExponent = b >> 52;
    // Positive, normal, in [2^-127, 2): one unsigned comparison.
    if (signAndExponent - (1023 - kEncodingLowestExponent) >
        static_cast<uint64_t>(kEncodingLowestExponent)) {
        return false;
    }
    const int e = 1023 - static_cast<int>(signAndExponent);
    const double m = FromBits((b & kMantissaBits) | kExponentOfOne);
    const int i = static_cast<int>((((b >> 43) & 0x1FF) + 1) >> 1);  // nearest point, ties up
    const EncodingPowerPoint& point = kEncodingPowerPoints[i];
    const double c = static_cast<double>(kEncodingPointsPerOctave + i) * (1.0 / kEncodingPointsPerOctave);
    const double u = m - c;

    DoubleDouble t = TwoProduct(u, point.reciprocal);
    t.lo += u * point.reciprocalRemainder;

    DoubleDouble a = TwoProduct(kEncodingExponent, t.hi);
    a.lo += kEncodingExponent * t.lo;
    const double* k = kEncodingSeries;
    const double q = k[0] + t.hi * (k[1] + t.hi * (k[2] + t.hi * (k[3] + t.hi * k[4])));
    const double sLo = a.lo + (t.hi * t.hi) * q;

    const DoubleDouble& power = point.power;
    const DoubleDouble& ofTwo = kEncodingPowerOfTwo[e];
    DoubleDouble product = TwoProduct(power.hi, ofTwo.hi);
    product.lo += power.hi * ofTwo.lo + power.lo * ofTwo.hi;

    const DoubleDouble lead = TwoProduct(product.hi, a.hi);
    const double low = ((lead.lo + product.hi * sLo) + product.lo) + product.lo * a.hi;
    const DoubleDouble h = QuickTwoSum(product.hi, lead.hi);
    const DoubleDouble y = QuickTwoSum(h.hi, h.lo + low);
    hi = y.hi;
    lo = y.lo;
    return true;
}

double EncodingPower(double base) {
    double hi, lo;
    if (EncodingPowerExpansion(base, hi, lo)) {
        // hi >= 2^-58, so these are normal numbers.
        const uint64_t hb = Bits(hi);
        const double halfUp = FromBits((hb & ~kMantissaBits) - (53ull << 52));  // half an ulp
        const double halfDown = (hb & kMantissaBits) == 0 ? halfUp * 0.5 : halfUp;
        const double margin = hi * kEncodingPowerErrorBound;
        // RN is monotonic: a rounded sum below a power of two is a sum below it.
        if (lo >= 0.0 ? lo + margin < halfUp : margin - lo < halfDown) return hi;
    }
    return RoundedPower(base, kEncodingExponent);
}

}  // namespace ambrel
