// The tables of the encoding power's fast path (encoding_power.cpp), written
// by encoding_power_tables.py beside them into encoding_power_tables.cpp.
#pragma once

#include "colorimetry/double_double.h"

namespace ambrel {

// The encoding exponent: the double nearest to 1/2.2.
constexpr double kEncodingExponent = 0.45454545454545453;

// The points c = 1 + i / 256, i = 0..256, that a mantissa in [1, 2) is taken
// relative to.
constexpr int kEncodingPointsPerOctave = 256;
struct EncodingPowerPoint {
    double reciprocal;            // 1 / c, rounded
    double reciprocalRemainder;   // 1 / c - reciprocal, rounded
    DoubleDouble power;           // c^kEncodingExponent
};
extern const EncodingPowerPoint kEncodingPowerPoints[kEncodingPointsPerOctave + 1];

// 2^(e kEncodingExponent) for e = 0, -1, ..., -kEncodingLowestExponent: the
// bases from 2^-kEncodingLowestExponent up to 2.
constexpr int kEncodingLowestExponent = 127;
extern const DoubleDouble kEncodingPowerOfTwo[kEncodingLowestExponent + 1];

// The binomial series of (1 + t)^kEncodingExponent from t^2 on: coefficients
// of t^2 .. t^6, each rounded from its exact rational value.
constexpr int kEncodingSeriesTerms = 5;
extern const double kEncodingSeries[kEncodingSeriesTerms];

}  // namespace ambrel
