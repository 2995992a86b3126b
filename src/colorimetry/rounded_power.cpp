#include "colorimetry/rounded_power.h"

#include <cmath>

#include "colorimetry/double_double.h"

namespace ambrel {
namespace {

using Dd = DoubleDouble;

// ln 2 to 107 bits.
constexpr Dd kLn2 = {0.6931471805599453, 2.3190468138462996e-17};

// ln(a / b) = 2 atanh(t), t = (a - b) / (a + b), for a and b within a factor
// of two of each other (so that a - b is exact), from the series' first terms.
Dd LogOfRatio(double a, double b, int terms) {
    const Dd t = Divide({a - b, 0.0}, TwoSum(a, b));
    const Dd t2 = Multiply(t, t);
    Dd sum = Divide({1.0, 0.0}, {2.0 * terms - 1.0, 0.0});
    for (int n = terms - 2; n >= 0; --n) {
        sum = Add(Multiply(sum, t2), Divide({1.0, 0.0}, {2.0 * n + 1.0, 0.0}));
    }
    return Multiply(Multiply(t, 2.0), sum);
}

// e^r - 1 from the series' first terms (Horner); the caller gives as many
// terms as its |r| needs.
Dd ExpMinusOne(Dd r, int terms, const Dd* inverseFactorial) {
    Dd p = inverseFactorial[terms];
    for (int n = terms - 1; n >= 1; --n) p = Add(Multiply(p, r), inverseFactorial[n]);
    return Multiply(p, r);
}

// Each step here keeps the result within about 2^-90 of the exact value, so
// the final rounding is the correct one unless the exact power lies that
// close to a rounding boundary.
constexpr int kLogSteps = 64;       // the log table's points: 1 + i / 64
constexpr int kAtanhTerms = 6;      // |t| <= 2^-8: t^12 <= 2^-96
constexpr int kCoarseSteps = 64;    // e^(i / 64), |i| <= 23
constexpr int kCoarseMax = 23;
constexpr int kFineSteps = 8192;    // e^(k / 8192), |k| <= 64
constexpr int kFineMax = 64;
constexpr int kExpTerms = 6;        // |r| <= 2^-14: r^7 / 7! < 2^-110
constexpr int kTableTerms = 12;     // building the tables, |t| <= 2^-6: 2^-78 / 13! < 2^-110

// Built once, with the same IEEE operations on every target: each entry from
// its neighbour and one short series, so building costs microseconds.
struct Tables {
    Dd logOf[kLogSteps + 1];  // ln(1 + i / 64)
    Dd inverseOdd[kAtanhTerms];
    Dd inverseFactorial[kTableTerms + 1];
    Dd coarse[2 * kCoarseMax + 1];  // e^(i / 64), i = -23..23
    Dd fine[2 * kFineMax + 1];      // e^(k / 8192), k = -64..64

    Tables() {
        for (int n = 0; n < kAtanhTerms; ++n) {
            inverseOdd[n] = Divide({1.0, 0.0}, {2.0 * n + 1.0, 0.0});
        }
        inverseFactorial[0] = {1.0, 0.0};
        for (int n = 1; n <= kTableTerms; ++n) {
            inverseFactorial[n] = Divide(inverseFactorial[n - 1], {static_cast<double>(n), 0.0});
        }
        logOf[0] = {0.0, 0.0};
        for (int i = 1; i <= kLogSteps; ++i) {
            logOf[i] = Add(logOf[i - 1], LogOfRatio(kLogSteps + i, kLogSteps + i - 1.0, kTableTerms));
        }
        FillPowers(coarse, kCoarseMax, 1.0 / kCoarseSteps);
        FillPowers(fine, kFineMax, 1.0 / kFineSteps);
    }

    // table[max + i] = e^(i step) for i = -max..max.
    void FillPowers(Dd* table, int max, double step) {
        const Dd up = Add({1.0, 0.0}, ExpMinusOne({step, 0.0}, kTableTerms, inverseFactorial));
        const Dd down = Add({1.0, 0.0}, ExpMinusOne({-step, 0.0}, kTableTerms, inverseFactorial));
        table[max] = {1.0, 0.0};
        for (int i = 1; i <= max; ++i) {
            table[max + i] = Multiply(table[max + i - 1], up);
            table[max - i] = Multiply(table[max - i + 1], down);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// ln x for finite x > 0: x = m 2^k with m in [1, 2), and m = c (m / c) with c
// the nearest table point.
Dd Log(double x, const Tables& tables) {
    int k = 0;
    if (x < 0x1p-1000) {  // subnormal or nearly: scale so m keeps every bit
        x *= 0x1p100;
        k = -100;
    }
    int e = 0;
    const double m = 2.0 * std::frexp(x, &e);  // exact: m in [1, 2)
    k += e - 1;
    const int i = static_cast<int>((m - 1.0) * kLogSteps + 0.5);
    const double c = 1.0 + static_cast<double>(i) / kLogSteps;
    const Dd t = Divide({m - c, 0.0}, TwoSum(m, c));
    const Dd t2 = Multiply(t, t);
    Dd sum = tables.inverseOdd[kAtanhTerms - 1];
    for (int n = kAtanhTerms - 2; n >= 0; --n) sum = Add(Multiply(sum, t2), tables.inverseOdd[n]);
    const Dd lnM = Add(tables.logOf[i], Multiply(Multiply(t, 2.0), sum));
    return Add(Multiply(kLn2, static_cast<double>(k)), lnM);
}

// e^y = 2^j e^(i / 64) e^(k / 8192) e^r, |r| <= 2^-14.
Dd Exp(Dd y, int& j, const Tables& tables) {
    j = static_cast<int>(std::floor(y.hi / kLn2.hi + 0.5));
    Dd r = Add(y, Negate(Multiply(kLn2, static_cast<double>(j))));
    const int i = static_cast<int>(std::floor(r.hi * kCoarseSteps + 0.5));
    r = Add(r, {-static_cast<double>(i) / kCoarseSteps, 0.0});
    const int k = static_cast<int>(std::floor(r.hi * kFineSteps + 0.5));
    r = Add(r, {-static_cast<double>(k) / kFineSteps, 0.0});
    const Dd er = Add({1.0, 0.0}, ExpMinusOne(r, kExpTerms, tables.inverseFactorial));
    return Multiply(Multiply(tables.coarse[kCoarseMax + i], tables.fine[kFineMax + k]), er);
}

}  // namespace

double RoundedPower(double base, double exponent) {
    if (!(base > 0.0) || std::isinf(base) || !std::isfinite(exponent)) {
        return std::pow(base, exponent);
    }
    if (base == 1.0 || exponent == 0.0) return 1.0;
    const Tables& tables = TheTables();
    const Dd y = Multiply(Log(base, tables), exponent);
    // Beyond these e^y is no finite, normal double; pow's own answer is exact there.
    if (y.hi > 709.0 || y.hi < -708.0) return std::pow(base, exponent);
    int j = 0;
    const Dd e = Exp(y, j, tables);
    return std::ldexp(e.hi + e.lo, j);
}

}  // namespace ambrel
