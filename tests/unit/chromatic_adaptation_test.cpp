#include <gtest/gtest.h>

#include "colorimetry/chromatic_adaptation.h"

using namespace ambrel;

namespace {

const XYZ kD50{0.9642, 1.0, 0.8249};

TEST(BradfordAdaptation, EqualWhitesGiveTheSevenDecimalIdentity) {
    const Matrix3 m = BradfordAdaptationMatrix(kD50, kD50);
    // Not exactly 1: the inverse table carries only seven decimals.
    const double diagonal[3] = {1.00000003, 1.00000006, 1.00000001};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0 : 0.0, 1e-7) << i << "," << j;
        }
        EXPECT_NEAR(m.m[i][i], diagonal[i], 5e-9) << i;
        EXPECT_NE(m.m[i][i], 1.0) << i;
    }
}

TEST(BradfordAdaptation, D50ToD65) {
    const Matrix3 m = BradfordAdaptationMatrix(kD50, XYZ{0.9505, 1.0, 1.089});
    const double expected[3][3] = {{0.955552, -0.023051, 0.063290},
                                   {-0.028293, 1.009918, 0.021047},
                                   {0.012327, -0.020533, 1.330643}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], 5e-7) << i << "," << j;
    }
}

TEST(BradfordAdaptation, MultiplyIsLeftTimesRight) {
    const Matrix3 a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}};
    const Matrix3 b = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};  // column permutation
    const Matrix3 ab = MultiplyMatrix3(a, b);
    const double expected[3][3] = {{3, 1, 2}, {6, 4, 5}, {10, 7, 8}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(ab.m[i][j], expected[i][j]) << i << "," << j;
    }
}

TEST(BradfordAdaptation, AdaptedWhiteLandsOnTheDestination) {
    const XYZ d65{0.9505, 1.0, 1.089};
    const XYZ w = ApplyMatrix3(BradfordAdaptationMatrix(kD50, d65), kD50);
    EXPECT_NEAR(w.X, d65.X, 1e-6);
    EXPECT_NEAR(w.Y, d65.Y, 1e-6);
    EXPECT_NEAR(w.Z, d65.Z, 1e-6);
}

}  // namespace
