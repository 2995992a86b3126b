// The engine's power function. The C runtimes' pow differ in the last bit
// for about one argument in a thousand (glibc's and MinGW-w64's do), so the
// gain encoding would give the DLL and the Linux library different gains for
// the same panel. This one uses IEEE +, -, *, / only, in double-double
// precision, and rounds once at the end: the same bits on every target, and
// the correctly rounded result unless the exact value lies within about
// 2^-90 of a rounding boundary.
#pragma once

namespace ambrel {

// base^exponent for finite exponents. A base that is not finite and positive
// gives what std::pow gives (0, NaN, infinity: exact cases on every target).
double RoundedPower(double base, double exponent);

}  // namespace ambrel
