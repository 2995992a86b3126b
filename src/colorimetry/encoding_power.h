// The gain encoding's power, base^0.45454545454545453, at the cost of a few
// dozen IEEE operations: the same bits as RoundedPower(base, that exponent)
// on every target, because it returns a result only when that result is
// certainly the correctly rounded one, and asks RoundedPower otherwise.
#pragma once

namespace ambrel {

double EncodingPower(double base);

// The fast path's unrounded result hi + lo, within kEncodingPowerErrorBound
// of the exact power relative to hi, for a base in [2^-127, 2); false (and
// nothing written) for any other base. For the tests.
bool EncodingPowerExpansion(double base, double& hi, double& lo);

// The fast path's error bound, relative: 2^-67.
constexpr double kEncodingPowerErrorBound = 0x1p-67;

}  // namespace ambrel
