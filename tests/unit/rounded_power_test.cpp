#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "colorimetry/rounded_power.h"

using ambrel::RoundedPower;

namespace {

// Bases from the smallest subnormal to 1e300, spread over the exponents.
std::vector<double> Bases() {
    std::vector<double> bases;
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const double mantissa = 1.0 + static_cast<double>(s >> 12) * 0x1p-52;
        bases.push_back(std::ldexp(mantissa, static_cast<int>(s % 2060) - 1074));
    }
    return bases;
}

int64_t UlpDistance(double a, double b) {
    int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    return ia > ib ? ia - ib : ib - ia;
}

}  // namespace

// IEEE square root, product and quotient are correctly rounded, so they are
// exact references for the exponents 0.5, 2 and -1.
TEST(RoundedPower, MatchesTheCorrectlyRoundedOperations) {
    for (double x : Bases()) {
        ASSERT_EQ(RoundedPower(x, 0.5), std::sqrt(x)) << x;
        if (x > 1e-150 && x < 1e150) {
            ASSERT_EQ(RoundedPower(x, 2.0), x * x) << x;
        }
        if (x > 1e-300) {
            ASSERT_EQ(RoundedPower(x, -1.0), 1.0 / x) << x;
        }
    }
}

TEST(RoundedPower, GammaEncodingStaysWithinAnUlpOfTheRuntimePow) {
    const double e = 0.45454545454545453;
    for (double x : Bases()) ASSERT_LE(UlpDistance(RoundedPower(x, e), std::pow(x, e)), 1) << x;
    // Exact powers of two and one.
    EXPECT_EQ(RoundedPower(0x1p-20, 0.25), 0x1p-5);
    EXPECT_EQ(RoundedPower(4.0, 1.5), 8.0);
    EXPECT_EQ(RoundedPower(1.0, e), 1.0);
    EXPECT_EQ(RoundedPower(0.3, 0.0), 1.0);
    EXPECT_EQ(RoundedPower(0.3, 1.0), 0.3);
}

TEST(RoundedPower, BasesOutsideThePositiveNumbersAreThePowOfTheRuntime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double e = 0.45454545454545453;
    EXPECT_EQ(RoundedPower(0.0, e), 0.0);
    EXPECT_TRUE(std::isnan(RoundedPower(-0.25, e)));
    EXPECT_TRUE(std::isnan(RoundedPower(nan, e)));
    EXPECT_EQ(RoundedPower(inf, e), inf);
    EXPECT_EQ(RoundedPower(1e300, 3.0), inf);
    EXPECT_EQ(RoundedPower(1e-300, 3.0), 0.0);
}
