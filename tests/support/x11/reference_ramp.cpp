#include "support/x11/reference_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/icc_writer.h"

namespace ambrel_x11_test {
namespace {

// Cramer's rule.
Mat3 Inverse(const Mat3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// ------------------------------------------------------------ the loci
// Kim et al. (2002) cubic spline of the Planckian locus, 1667..25000 K.
std::array<double, 2> Planckian(double t) {
    const double x = t <= 4000 ? -0.2661239e9 / (t * t * t) - 0.234358e6 / (t * t) +
                                     0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) +
                                     0.2226347e3 / t + 0.240390;
    double y;
    if (t <= 2222) {
        y = -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683;
    } else if (t <= 4000) {
        y = -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    } else {
        y = 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    }
    return {x, y};
}

// CIE 15 daylight locus, 4000..25000 K.
std::array<double, 2> Daylight(double t) {
    const double x = t <= 7000 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                               : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    return {x, -3.0 * x * x + 2.870 * x - 0.275};
}

std::array<double, 2> Uv1960(const std::array<double, 2>& xy) {
    const double d = -2 * xy[0] + 12 * xy[1] + 3;
    return {4 * xy[0] / d, 6 * xy[1] / d};
}

std::array<double, 2> XyFromUv1960(const std::array<double, 2>& uv) {
    const double d = 2 * uv[0] - 8 * uv[1] + 4;
    return {3 * uv[0] / d, 2 * uv[1] / d};
}

// CIE 1976 u', v'.
std::array<double, 2> UvPrime(const Vec3& XYZ) {
    const double d = XYZ[0] + 15 * XYZ[1] + 3 * XYZ[2];
    return {4 * XYZ[0] / d, 9 * XYZ[1] / d};
}

// ------------------------------------------------------------ the panels
Vec3 Column(const Mat3& m, int c) { return {m[0][c], m[1][c], m[2][c]}; }

// Bradford adaptation from one white to another.
Mat3 Bradford(const Vec3& from, const Vec3& to) {
    const Mat3 b = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vec3 f = Mul(b, from), t = Mul(b, to);
    const Mat3 scale = {{{t[0] / f[0], 0, 0}, {0, t[1] / f[1], 0}, {0, 0, t[2] / f[2]}}};
    return Mul(Inverse(b), Mul(scale, b));
}

// D50 as the profile's header holds it (s15Fixed16).
const Vec3 kD50 = {0xF6D6 / 65536.0, 1.0, 0xD32D / 65536.0};

double AsStored(double v) { return ambrel_test::S15(v) / 65536.0; }

}  // namespace

Vec3 FromXy(double x, double y) { return {x / y, 1.0, (1.0 - x - y) / y}; }

std::array<double, 2> TargetWhite(int kelvin) {
    if (kelvin <= 4000) return Planckian(kelvin);
    if (kelvin >= 5000) return Daylight(kelvin);
    const double w = (kelvin - 4000) / 1000.0;
    const auto p = Uv1960(Planckian(kelvin)), d = Uv1960(Daylight(kelvin));
    return XyFromUv1960({(1 - w) * p[0] + w * d[0], (1 - w) * p[1] + w * d[1]});
}

double UvPrimeDistance(const Vec3& a, const Vec3& b) {
    const auto p = UvPrime(a), q = UvPrime(b);
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

const Panel kSrgb = {"srgb", {0.6399995, 0.3300003}, {0.30, 0.60}, {0.1499997, 0.0600000},
                     {0.3127264, 0.3290232}, false};

Mat3 Primaries(const Panel& p) {
    const Vec3 r = FromXy(p.red[0], p.red[1]), g = FromXy(p.green[0], p.green[1]),
               b = FromXy(p.blue[0], p.blue[1]);
    const Mat3 m = {{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Vec3 s = Mul(Inverse(m), FromXy(p.white[0], p.white[1]));
    Mat3 scaled = m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) scaled[i][j] *= s[j];
    }
    return scaled;
}

Vec3 AsStored(const Vec3& v) { return {AsStored(v[0]), AsStored(v[1]), AsStored(v[2])}; }

StoredColorants Stored(const Panel& p) {
    const Mat3 m = Primaries(p);
    const Vec3 white = FromXy(p.white[0], p.white[1]);
    const Mat3 toD50 = Bradford(white, kD50);
    return {AsStored(Mul(toD50, Column(m, 0))), AsStored(Mul(toD50, Column(m, 1))),
            AsStored(Mul(toD50, Column(m, 2))), AsStored(white)};
}

Mat3 ProfilePrimaries(const StoredColorants& s) {
    const Mat3 back = Bradford(kD50, s.white);
    const Vec3 r = Mul(back, s.red), g = Mul(back, s.green), b = Mul(back, s.blue);
    return {{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
}

Mat3 ProfilePrimaries(const Panel& p) { return ProfilePrimaries(Stored(p)); }

uint16_t Calibration(const Panel& p, int c, int i) {
    if (!p.vcgt) return uint16_t(i * 256);
    return uint16_t(std::lround(p.top[c] * 65535.0 * std::pow(i / 255.0, p.curve[c])));
}

Vec3 GainsOn(const Mat3& primaries, int kelvin) {
    const auto t = TargetWhite(kelvin);
    const Vec3 s = Mul(Inverse(primaries), FromXy(t[0], t[1]));
    const double top = std::max({s[0], s[1], s[2]});
    return {std::pow(s[0] / top, 1 / 2.2), std::pow(s[1] / top, 1 / 2.2), std::pow(s[2] / top, 1 / 2.2)};
}

Vec3 Gains(const Panel& p, int kelvin) { return GainsOn(ProfilePrimaries(p), kelvin); }

Vec3 DefaultGains(int kelvin) { return GainsOn(Primaries(kSrgb), kelvin); }

Gamma ExpectedRamp(const uint16_t (&calibration)[3][256], const Vec3& gains, double brightness,
                   int size) {
    uint16_t planes[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const double at = std::min(i * gains[c], 255.0);
            const int low = int(at);
            const double t = at - low;
            const double high = low < 255 ? calibration[c][low + 1] : calibration[c][255];
            planes[c][i] = uint16_t(std::lround((calibration[c][low] * (1 - t) + high * t) * brightness));
        }
    }
    return ExpectedGamma(planes, size);
}

Gamma ExpectedRamp(const Panel& p, const Vec3& gains, double brightness, int size) {
    uint16_t calibration[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) calibration[c][i] = Calibration(p, c, i);
    }
    return ExpectedRamp(calibration, gains, brightness, size);
}

Gamma CalibrationOf(const Panel& p, int size) { return ExpectedRamp(p, {1, 1, 1}, 1.0, size); }

int Farthest(const Gamma& a, const Gamma& b) {
    int most = 0;
    for (int c = 0; c < 3; ++c) {
        if (a.plane[c].size() != b.plane[c].size()) return 1 << 20;
        for (size_t i = 0; i < a.plane[c].size(); ++i) {
            most = std::max(most, std::abs(int(a.plane[c][i]) - int(b.plane[c][i])));
        }
    }
    return most;
}

}  // namespace ambrel_x11_test
