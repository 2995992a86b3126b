// The encoding power's fast path against MPFR's correctly rounded power.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "colorimetry/encoding_power.h"
#include "colorimetry/encoding_power_tables.h"
#include "colorimetry/rounded_power.h"
#include "support/address_sanitizer.h"

using namespace ambrel;

namespace {

uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// An MPFR number of the given precision, released with its scope.
struct Big {
    mpfr_t v;
    explicit Big(mpfr_prec_t bits) { mpfr_init2(v, bits); }
    Big(mpfr_prec_t bits, double x) {
        mpfr_init2(v, bits);
        mpfr_set_d(v, x, MPFR_RNDN);
    }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

// base^p correctly rounded to a double.
double CorrectlyRounded(double base) {
    Big x(53, base), p(53, kEncodingExponent), y(53);
    mpfr_pow(y.v, x.v, p.v, MPFR_RNDN);
    return mpfr_get_d(y.v, MPFR_RNDN);
}

// |hi + lo - base^p| / hi, from 300-bit arithmetic.
double ExpansionError(double base, double hi, double lo) {
    Big x(300, base), p(300, kEncodingExponent), y(300), d(300, hi);
    mpfr_pow(y.v, x.v, p.v, MPFR_RNDN);
    mpfr_add_d(d.v, d.v, lo, MPFR_RNDN);
    mpfr_sub(d.v, d.v, y.v, MPFR_RNDN);
    mpfr_abs(d.v, d.v, MPFR_RNDN);
    mpfr_div_d(d.v, d.v, hi, MPFR_RNDN);
    return mpfr_get_d(d.v, MPFR_RNDU);
}

struct Xorshift {
    uint64_t s;
    uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double Mantissa() { return 1.0 + static_cast<double>(Next() >> 12) * 0x1p-52; }
};

// Bases as the solver forms them: mostly the shares of gains between 0.2 and
// 1 (bases from 2^-5 up), the rest spread over every exponent of the fast
// path, and bases a few ulps from 1, where the limiting channel's neighbours lie.
std::vector<double> SolverBases(int count) {
    Xorshift rng{0x2545F4914F6CDD1Dull};
    std::vector<double> bases;
    bases.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        const uint64_t kind = rng.Next() % 10;
        double x;
        if (kind < 6) {
            x = std::ldexp(rng.Mantissa(), -static_cast<int>(rng.Next() % 5) - 1);
        } else if (kind < 9) {
            x = std::ldexp(rng.Mantissa(), -static_cast<int>(rng.Next() % 128));
        } else {
            const double step = static_cast<double>(rng.Next() % 4096) * 0x1p-53;
            x = rng.Next() % 2 == 0 ? 1.0 - step : 1.0 + 2.0 * step;
        }
        bases.push_back(x);
    }
    return bases;
}

// The ends of every point's interval, where |t| is largest: m = c +- 2^-9
// (less an ulp or two), at the exponents 0, -1, -64 and -127.
std::vector<double> WorstCaseBases() {
    std::vector<double> bases;
    for (int i = 0; i <= kEncodingPointsPerOctave; ++i) {
        const double c = 1.0 + i / 256.0;
        for (double u : {0x1p-9 - 0x1p-52, 0x1p-9 - 0x1p-51, -0x1p-9, -0x1p-9 + 0x1p-52}) {
            const double m = c + u;
            if (m < 1.0 || m >= 2.0) continue;
            for (int e : {0, -1, -64, -127}) bases.push_back(std::ldexp(m, e));
        }
    }
    return bases;
}

}  // namespace

// Every base, the same bits as MPFR's correctly rounded power, and the
// engine's general power gives them too: the fast path changes no gain.
TEST(EncodingPower, MatchesMpfrAndRoundedPowerOnMillionsOfSolverBases) {
    const int count = AMBREL_TEST_UNDER_ASAN ? 300000 : 2000000;
    int fallbacks = 0;
    const std::vector<double> bases = SolverBases(count);
    double previous = 1.0, previousExpected = 1.0;
    for (double x : bases) {
        const double expected = CorrectlyRounded(x);
        const double fast = EncodingPower(x);
        ASSERT_EQ(Bits(fast), Bits(expected)) << std::hexfloat << x;
        // Side by side with the base before it, in either lane.
        double first, second;
        EncodingPowers(previous, x, first, second);
        ASSERT_EQ(Bits(first), Bits(previousExpected)) << std::hexfloat << previous;
        ASSERT_EQ(Bits(second), Bits(expected)) << std::hexfloat << x;
        EncodingPowers(x, previous, first, second);
        ASSERT_EQ(Bits(first), Bits(expected)) << std::hexfloat << x;
        ASSERT_EQ(Bits(second), Bits(previousExpected)) << std::hexfloat << previous;
        previous = x;
        previousExpected = expected;
        double hi, lo;
        ASSERT_TRUE(EncodingPowerExpansion(x, hi, lo)) << std::hexfloat << x;
        // Within the bound of a midpoint: the fast path cannot tell, RoundedPower decides.
        int exponent;
        std::frexp(hi, &exponent);
        const double half = std::ldexp(1.0, exponent - 54);
        if (std::fabs(lo) + hi * kEncodingPowerErrorBound >= half) {
            ++fallbacks;
            ASSERT_EQ(Bits(RoundedPower(x, kEncodingExponent)), Bits(expected)) << std::hexfloat << x;
        }
    }
    // The rounding test fails about once in 11000 to 16000 calls (2^-67 / 2^-53 ulp).
    EXPECT_LT(fallbacks, count / 2000) << fallbacks << " of " << count;
    std::printf("fast path: %d of %d bases left to RoundedPower\n", fallbacks, count);
}

TEST(EncodingPower, RoundedPowerAgreesWithMpfrOnTheSameBases) {
    const int count = AMBREL_TEST_UNDER_ASAN ? 100000 : 500000;
    for (double x : SolverBases(count)) {
        ASSERT_EQ(Bits(RoundedPower(x, kEncodingExponent)), Bits(CorrectlyRounded(x)))
            << std::hexfloat << x;
    }
}

// The written bound holds where its largest term is largest, and that term
// is real: the error measured there comes within a factor of 8 of the bound.
TEST(EncodingPower, ErrorStaysWithinItsBoundWhereTheSeriesIsLongest) {
    double worst = 0.0;
    for (double x : WorstCaseBases()) {
        double hi, lo;
        ASSERT_TRUE(EncodingPowerExpansion(x, hi, lo)) << std::hexfloat << x;
        const double error = ExpansionError(x, hi, lo);
        ASSERT_LE(error, kEncodingPowerErrorBound) << std::hexfloat << x;
        if (error > worst) worst = error;
    }
    EXPECT_GT(worst, kEncodingPowerErrorBound / 8);
    std::printf("largest error at the worst cases: 2^%.2f\n", std::log2(worst));
    // And on random bases across the whole range, below the worst cases'.
    double random = 0.0;
    for (double x : SolverBases(20000)) {
        double hi, lo;
        ASSERT_TRUE(EncodingPowerExpansion(x, hi, lo));
        random = std::fmax(random, ExpansionError(x, hi, lo));
    }
    EXPECT_LE(random, worst);
}

TEST(EncodingPower, BasesOutsideTheFastPathAreRoundedPowers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, -0.0, -0.25, -1.0, nan, -nan, inf, -inf, 4.9e-324, 0x1p-1022,
                     0x1.fffffffffffffp-128, 2.0, 3.5, 1e300, 0x1p-128}) {
        double hi, lo;
        EXPECT_FALSE(EncodingPowerExpansion(x, hi, lo)) << x;
        EXPECT_EQ(Bits(EncodingPower(x)), Bits(RoundedPower(x, kEncodingExponent))) << x;
        // Beside a base of the fast path, each lane still gets its own power.
        double first, second;
        EncodingPowers(x, 0.3, first, second);
        EXPECT_EQ(Bits(first), Bits(RoundedPower(x, kEncodingExponent))) << x;
        EXPECT_EQ(Bits(second), Bits(CorrectlyRounded(0.3))) << x;
        EncodingPowers(0.3, x, first, second);
        EXPECT_EQ(Bits(first), Bits(CorrectlyRounded(0.3))) << x;
        EXPECT_EQ(Bits(second), Bits(RoundedPower(x, kEncodingExponent))) << x;
    }
    // The ends of the range are inside it.
    double hi, lo;
    EXPECT_TRUE(EncodingPowerExpansion(0x1p-127, hi, lo));
    EXPECT_TRUE(EncodingPowerExpansion(0x1.fffffffffffffp+0, hi, lo));
    EXPECT_EQ(EncodingPower(1.0), 1.0);
}

// The tables against MPFR: each high part the correctly rounded value, each
// low part the correctly rounded rest.
TEST(EncodingPower, TablesHoldTheirValuesToTheLastBit) {
    const auto expectSplit = [](const Big& exact, double hi, double lo, const char* what, int at) {
        Big rest(400);
        EXPECT_EQ(Bits(hi), Bits(mpfr_get_d(exact.v, MPFR_RNDN))) << what << " " << at;
        mpfr_sub_d(rest.v, exact.v, hi, MPFR_RNDN);
        EXPECT_EQ(Bits(lo), Bits(mpfr_get_d(rest.v, MPFR_RNDN))) << what << " " << at;
    };
    Big p(400, kEncodingExponent);
    for (int i = 0; i <= kEncodingPointsPerOctave; ++i) {
        const EncodingPowerPoint& point = kEncodingPowerPoints[i];
        Big c(400, 1.0 + i / 256.0), reciprocal(400), power(400);
        mpfr_ui_div(reciprocal.v, 1, c.v, MPFR_RNDN);
        expectSplit(reciprocal, point.reciprocal, point.reciprocalRemainder, "reciprocal", i);
        mpfr_pow(power.v, c.v, p.v, MPFR_RNDN);
        expectSplit(power, point.power.hi, point.power.lo, "power", i);
    }
    for (int e = 0; e <= kEncodingLowestExponent; ++e) {
        Big two(400, std::ldexp(1.0, -e)), power(400);
        mpfr_pow(power.v, two.v, p.v, MPFR_RNDN);
        expectSplit(power, kEncodingPowerOfTwo[e].hi, kEncodingPowerOfTwo[e].lo, "2^-e", e);
    }
    Big coefficient(400, kEncodingExponent);
    for (int n = 2; n < 2 + kEncodingSeriesTerms; ++n) {
        Big factor(400);
        mpfr_sub_ui(factor.v, p.v, static_cast<unsigned long>(n - 1), MPFR_RNDN);
        mpfr_mul(coefficient.v, coefficient.v, factor.v, MPFR_RNDN);
        mpfr_div_ui(coefficient.v, coefficient.v, static_cast<unsigned long>(n), MPFR_RNDN);
        EXPECT_EQ(Bits(kEncodingSeries[n - 2]), Bits(mpfr_get_d(coefficient.v, MPFR_RNDN))) << n;
    }
}
