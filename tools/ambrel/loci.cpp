#include "loci.h"

#include <cmath>

namespace ambrel_tool {
namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

Chromaticity ChromaticityOf(const XYZ& value) {
    const double s = (value.X + value.Y) + value.Z;
    if (s == 0) return {0.0, 0.0};
    return {value.X / s, value.Y / s};
}

Ucs UcsOf(const Chromaticity& c) {
    const double d = (12 * c.y - 2 * c.x) + 3;
    return {4 * c.x / d, 6 * c.y / d};
}

Chromaticity ChromaticityOfUcs(const Ucs& p) {
    const double d = (2 * p.u - 8 * p.v) + 4;
    return {3 * p.u / d, 2 * p.v / d};
}

Chromaticity DaylightLocus(int32_t kelvin) {
    const double t = Clamp(kelvin, 4000, 25000);
    const double t2 = t * t;
    const double t3 = t * t2;
    double a3, a2, a1, a0;
    if (t <= 7000) {
        a3 = 4.607, a2 = 2.9678, a1 = 0.09911, a0 = 0.244063;
    } else {
        a3 = 2.0064, a2 = 1.9018, a1 = 0.24748, a0 = 0.23704;
    }
    const double x = (((a2 * 1e6) / t2 - (a3 * 1e9) / t3) + (a1 * 1e3) / t) + a0;
    return {x, (2.87 * x - 3.0 * (x * x)) - 0.275};
}

Chromaticity PlanckianLocus(int32_t kelvin) {
    const int32_t k = Clamp(kelvin, 1667, 25000);
    const double t = k;
    const double t2 = t * t;
    const double t3 = t * t2;
    double x;
    if (k <= 4000) {
        x = ((0.8776956 * 1e3) / t - ((0.234358 * 1e6) / t2 + (0.2661239 * 1e9) / t3)) + 0.17991;
    } else {
        x = (((2.1070379 * 1e6) / t2 - (3.0258469 * 1e9) / t3) + (0.2226347 * 1e3) / t) + 0.24039;
    }
    const double x2 = x * x;
    const double x3 = x * x2;
    double y;
    if (k <= 2222) {
        y = (2.18555832 * x - (1.3481102 * x2 + 1.1063814 * x3)) - 0.20219683;
    } else if (k <= 4000) {
        y = (2.09137015 * x - (1.37418593 * x2 + 0.9549476 * x3)) - 0.16748867;
    } else {
        y = ((3.081758 * x3 - 5.8733867 * x2) + 3.75112997 * x) - 0.37001483;
    }
    return {x, y};
}

Chromaticity TargetWhite(int32_t kelvin) {
    const int32_t k = Clamp(kelvin, 4000, 25000);
    const Ucs p = UcsOf(PlanckianLocus(k));
    const Ucs d = UcsOf(DaylightLocus(k));
    const double du = d.u - p.u;
    const double dv = d.v - p.v;
    const double len = std::sqrt(du * du + dv * dv);
    return ChromaticityOfUcs({(du / len) * 0.003 + d.u, (dv / len) * 0.003 + d.v});
}

CctEstimate EstimateCct(const Chromaticity& c) {
    const double n = (c.x - 0.332) / (0.1858 - c.y);
    const double n2 = n * n;
    const double t = ((3601 * n2 + 437 * (n * n2)) + 6831 * n) + 5517;
    // Like the library: what does not fit 32 bits counts as below the range.
    if (!std::isfinite(t) || t < 2222.0 || t >= 2147483648.0) return {2222, true};
    if (t >= 13001.0) return {13000, true};
    return {static_cast<int32_t>(t), false};
}

const std::vector<Chromaticity>& SpectralLocus() {
    // CIE 1931 2-degree standard observer, chromaticity coordinates at 10 nm.
    static const std::vector<Chromaticity> points = {
        {0.1741, 0.0050}, {0.1738, 0.0049}, {0.1733, 0.0048}, {0.1726, 0.0048},
        {0.1714, 0.0051}, {0.1689, 0.0069}, {0.1644, 0.0109}, {0.1566, 0.0177},
        {0.1440, 0.0297}, {0.1241, 0.0578}, {0.0913, 0.1327}, {0.0454, 0.2950},
        {0.0082, 0.5384}, {0.0139, 0.7502}, {0.0743, 0.8338}, {0.1547, 0.8059},
        {0.2296, 0.7543}, {0.3016, 0.6923}, {0.3731, 0.6245}, {0.4441, 0.5547},
        {0.5125, 0.4866}, {0.5752, 0.4242}, {0.6270, 0.3725}, {0.6658, 0.3340},
        {0.6915, 0.3083}, {0.7079, 0.2920}, {0.7190, 0.2809}, {0.7260, 0.2740},
        {0.7300, 0.2700}, {0.7320, 0.2680}, {0.7334, 0.2666}, {0.7344, 0.2656},
        {0.7347, 0.2653},
    };
    return points;
}

}  // namespace ambrel_tool
