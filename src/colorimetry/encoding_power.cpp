#include "colorimetry/encoding_power.h"

#include "colorimetry/rounded_power.h"

namespace ambrel {

// Out of line: the rare call, kept out of the callers' code.
double EncodingPowerFallback(double base) { return RoundedPower(base, kEncodingExponent); }

}  // namespace ambrel
