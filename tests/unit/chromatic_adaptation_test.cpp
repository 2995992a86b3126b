#include <gtest/gtest.h>

#include <cmath>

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

TEST(Matrix3Inverse, TimesTheMatrixGivesTheIdentity) {
    // Bradford D65 to D50 as a v4 profile's 'chad' carries it, and a matrix
    // whose first pivot is zero.
    const Matrix3 cases[] = {
        {{{1.0478, 0.0229, -0.0501}, {0.0295, 0.9905, -0.0171}, {-0.0092, 0.0150, 0.7521}}},
        {{{0, 2, 1}, {1, 0, 3}, {4, 1, 0}}},
    };
    for (const Matrix3& m : cases) {
        Matrix3 inverse;
        ASSERT_TRUE(InvertMatrix3(m, 1e-3, &inverse));
        const Matrix3 product = MultiplyMatrix3(m, inverse);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-15);
        }
    }
    EXPECT_NEAR(DeterminantMatrix3(cases[1]), 25.0, 1e-12);
}

TEST(Matrix3Inverse, RefusesSingularAndNearlySingularMatrices) {
    const Matrix3 marker = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const Matrix3 cases[] = {
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-4}}},
        {{{1, 0, 0}, {0, NAN, 0}, {0, 0, 1}}},
        {{{1e300, 0, 0}, {0, 1e300, 0}, {0, 0, 1e300}}},  // determinant overflows
    };
    for (const Matrix3& m : cases) {
        Matrix3 inverse = marker;
        EXPECT_FALSE(InvertMatrix3(m, 1e-3, &inverse));
        EXPECT_EQ(inverse.m[1][2], 7.0);
    }
}

}  // namespace
