#include "colorimetry/rounded_power.h"

#include <cmath>

namespace ambrel {
namespace {

// ------------------------------------------------------------ double-double
// hi + lo with |lo| <= half an ulp of hi (Dekker, Knuth). Every step is one
// IEEE operation; the build does not contract them into fused multiply-adds.

struct Dd {
    double hi;
    double lo;
};

Dd QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

Dd TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

void Split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

Dd TwoProduct(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd Add(Dd a, Dd b) {
    Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

Dd Multiply(Dd a, Dd b) {
    Dd p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

Dd Negate(Dd a) { return {-a.hi, -a.lo}; }

Dd Divide(Dd a, Dd b) {
    const double q1 = a.hi / b.hi;
    Dd r = Add(a, Negate(Multiply(b, {q1, 0.0})));
    const double q2 = r.hi / b.hi;
    r = Add(r, Negate(Multiply(b, {q2, 0.0})));
    const double q3 = r.hi / b.hi;
    return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// ln 2 to 107 bits.
constexpr Dd kLn2 = {0.6931471805599453, 2.3190468138462996e-17};

// ln x for finite x > 0: x = m 2^k with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.172.
Dd Log(double x) {
    int k = 0;
    if (x < 0x1p-1000) {  // subnormal or nearly: scale so m keeps every bit
        x *= 0x1p100;
        k = -100;
    }
    int e = 0;
    double m = std::frexp(x, &e);  // exact: m in [0.5, 1)
    k += e;
    if (m < 0.70710678118654752) {
        m *= 2.0;
        k -= 1;
    }
    const Dd t = Divide({m - 1.0, 0.0}, TwoSum(m, 1.0));  // m - 1 is exact here
    const Dd t2 = Multiply(t, t);
    // t^2 < 0.0295: 23 terms of the series reach far below 2^-106.
    Dd sum = Divide({1.0, 0.0}, {45.0, 0.0});
    for (int n = 43; n >= 1; n -= 2) {
        sum = Add(Multiply(sum, t2), Divide({1.0, 0.0}, {static_cast<double>(n), 0.0}));
    }
    const Dd lnM = Multiply({2.0 * t.hi, 2.0 * t.lo}, sum);
    return Add(Multiply(kLn2, {static_cast<double>(k), 0.0}), lnM);
}

// e^y as hi + lo, and the power of two it is still to be scaled by:
// y = j ln 2 + r, e^r = (e^(r / 1024))^1024 with a short Taylor series.
Dd Exp(Dd y, int& j) {
    j = static_cast<int>(std::floor(y.hi / kLn2.hi + 0.5));
    const Dd r = Add(y, Negate(Multiply(kLn2, {static_cast<double>(j), 0.0})));
    const Dd small = {r.hi * 0x1p-10, r.lo * 0x1p-10};  // |small| < 3.5e-4
    Dd sum = {1.0, 0.0};
    for (int n = 12; n >= 1; --n) {
        sum = Add({1.0, 0.0}, Divide(Multiply(sum, small), {static_cast<double>(n), 0.0}));
    }
    for (int i = 0; i < 10; ++i) sum = Multiply(sum, sum);
    return sum;
}

}  // namespace

double RoundedPower(double base, double exponent) {
    if (!(base > 0.0) || std::isinf(base) || !std::isfinite(exponent)) {
        return std::pow(base, exponent);
    }
    if (base == 1.0 || exponent == 0.0) return 1.0;
    const Dd y = Multiply(Log(base), {exponent, 0.0});
    // Beyond these e^y is no finite, normal double; pow's own answer is exact there.
    if (y.hi > 709.0 || y.hi < -708.0) return std::pow(base, exponent);
    int j = 0;
    const Dd e = Exp(y, j);
    return std::ldexp(e.hi + e.lo, j);
}

}  // namespace ambrel
