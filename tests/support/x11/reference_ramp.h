// The ramp `ambrel set` should write, worked out by the tests on their own
// (their own loci, their own 3 x 3 solve on the panel's primaries, their own
// interpolation of the calibration), so that no fault of the engine or of
// the tool can hide in what a test expects. Shared by the RandR route's
// tests and the colord route's, which must reach the same ramp.
#pragma once

#include <array>
#include <cstdint>

#include "support/matrix3.h"
#include "support/x11/x11_fixture.h"

namespace ambrel_x11_test {

using ambrel_test::Mat3;
using ambrel_test::Vec3;
using ambrel_test::Mul;

// XYZ of a chromaticity, Y = 1.
Vec3 FromXy(double x, double y);

// The white of kelvin as set takes it: the Planckian locus up to 4000 K, the
// daylight locus from 5000 K, blended in CIE 1960 uv between them.
std::array<double, 2> TargetWhite(int kelvin);
// Distance in CIE 1976 u'v'.
double UvPrimeDistance(const Vec3& a, const Vec3& b);

struct Panel {
    const char* name;
    std::array<double, 2> red, green, blue, white;  // chromaticities
    // Calibration: the 'vcgt' planes (none: the identity ramp i x 256).
    bool vcgt = true;
    std::array<double, 3> curve = {1.0, 1.0, 1.0};  // exponent per channel
    std::array<double, 3> top = {1.0, 1.0, 1.0};
};

// The built-in defaults: sRGB primaries and D65 as the library's six-decimal
// XYZ values have them.
extern const Panel kSrgb;

// Columns: the primaries at full drive, scaled so the white has Y = 1.
Mat3 Primaries(const Panel& p);

// A value as an s15Fixed16 field holds it.
Vec3 AsStored(const Vec3& v);

// What a display profile holds: the colorants adapted to D50, the white as
// measured, each as stored.
struct StoredColorants {
    Vec3 red, green, blue, white;
};
StoredColorants Stored(const Panel& p);

// The primaries as a reader of the profile finds them: the stored colorants
// adapted back from D50 to the stored white.
Mat3 ProfilePrimaries(const StoredColorants& s);
Mat3 ProfilePrimaries(const Panel& p);

// Entry i of channel c of the panel's calibration.
uint16_t Calibration(const Panel& p, int c, int i);

// The gains that move the white of these primaries to the white of kelvin,
// the brightest such white: the largest drive 1, each drive gamma-encoded
// (2.2) into an index scale.
Vec3 GainsOn(const Mat3& primaries, int kelvin);
// A panel characterised by its profile.
Vec3 Gains(const Panel& p, int kelvin);
// The built-in defaults: no profile in between.
Vec3 DefaultGains(int kelvin);

// The calibration read at i x gain between its entries, times brightness,
// then fitted to the CRTC's gamma size.
Gamma ExpectedRamp(const uint16_t (&calibration)[3][256], const Vec3& gains, double brightness,
                   int size);
Gamma ExpectedRamp(const Panel& p, const Vec3& gains, double brightness, int size);
Gamma CalibrationOf(const Panel& p, int size);

// Largest difference between two ramps of the same size; beyond any
// tolerance when their sizes differ.
int Farthest(const Gamma& a, const Gamma& b);

}  // namespace ambrel_x11_test
