#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/ramp_resample.h"

using namespace ambrel;

namespace {

ColorRamp Identity() {
    ColorRamp r;
    FillIdentityRamp(r);
    return r;
}

// A measured-looking calibration: a slightly different curve per channel.
ColorRamp Curved() {
    ColorRamp r;
    const double exponent[3] = {1.08, 0.97, 1.15};
    const double top[3] = {65535, 64200, 62900};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            r.plane[c][i] = uint16_t(std::lround(top[c] * std::pow(i / 255.0, exponent[c])));
        }
    }
    return r;
}

TEST(ResampleCalibration, UnitGainsAndFullBrightnessGiveTheCalibration) {
    const ColorRamp cal = Curved();
    ColorRamp out;
    ResampleCalibration(out, {1.0, 1.0, 1.0}, 1.0, cal);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(out.plane[c][i], cal.plane[c][i]) << c << " " << i;
    }
}

TEST(ResampleCalibration, InterpolatesBetweenEntriesTimesBrightness) {
    const ColorRamp cal = Curved();
    const struct {
        GainTriple gains;
        double brightness;
    } cases[] = {{{1.0, 0.931, 0.517}, 1.0}, {{0.5, 0.5, 0.5}, 0.7}, {{0.283, 1.0, 0.999}, 0.1}};
    for (const auto& k : cases) {
        ColorRamp out;
        ResampleCalibration(out, k.gains, k.brightness, cal);
        const double g[3] = {k.gains.red, k.gains.green, k.gains.blue};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                const double at = i * g[c];
                const int low = int(std::floor(at));
                const double t = at - low;
                const double high = low < 255 ? cal.plane[c][low + 1] : cal.plane[c][255];
                const double want = (cal.plane[c][low] * (1 - t) + high * t) * k.brightness;
                ASSERT_NEAR(out.plane[c][i], want, 0.5 + 1e-9) << c << " " << i;
            }
        }
    }
    // Gain 0.5 on the identity ramp: 128 per level exactly, no index rounding.
    ColorRamp half;
    ResampleCalibration(half, {0.5, 0.5, 0.5}, 1.0, Identity());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(half.plane[1][i], 128 * i) << i;
}

TEST(ResampleCalibration, PositionsPastTheTopHoldTheTopEntry) {
    ColorRamp out;
    ResampleCalibration(out, {1.25, 1.0, 1.0}, 1.0, Identity());
    EXPECT_EQ(out.plane[0][100], 32000);
    EXPECT_EQ(out.plane[0][204], 65280);
    EXPECT_EQ(out.plane[0][255], 65280);
    // NaN gains and brightness count as 0: black, never a wild read.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ResampleCalibration(out, {nan, -3.0, 1.0}, 1.0, Identity());
    EXPECT_EQ(out.plane[0][255], 0);
    EXPECT_EQ(out.plane[1][255], 0);
    ResampleCalibration(out, {1.0, 1.0, 1.0}, nan, Identity());
    EXPECT_EQ(out.plane[2][255], 0);
}

// A calibration that climbs slowly (one 16-bit step every few levels near the
// bottom, as a black-level calibration does) and one that saturates at the
// top: rounding alone would merge neighbours there.
TEST(ResampleCalibration, NeighboursTheCalibrationKeepsApartStayApart) {
    ColorRamp cal;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            if (c == 0) cal.plane[c][i] = uint16_t(i * 3);                  // 3 per level
            if (c == 1) cal.plane[c][i] = uint16_t(65535 - (255 - i) / 2);  // saturating
            if (c == 2) cal.plane[c][i] = uint16_t(i < 128 ? 0 : (i - 128) * 500);  // flat, then steep
        }
    }
    for (double brightness : {1.0, 0.4, 0.1}) {
        ColorRamp out;
        ResampleCalibration(out, {0.3, 1.0, 0.6}, brightness, cal);
        for (int c = 0; c < 3; ++c) {
            const double gain = c == 0 ? 0.3 : (c == 1 ? 1.0 : 0.6);
            for (int i = 1; i < 256; ++i) {
                const double a = (i - 1) * gain, b = i * gain;
                const auto at = [&](double p) {
                    const int low = int(p);
                    return low >= 255 ? double(cal.plane[c][255])
                                      : cal.plane[c][low] * (1 - (p - low)) +
                                            cal.plane[c][low + 1] * (p - low);
                };
                if (at(b) > at(a)) {
                    ASSERT_GT(out.plane[c][i], out.plane[c][i - 1])
                        << "plane " << c << " level " << i << " brightness " << brightness;
                } else {
                    // Where the calibration is flat the ramp is flat too.
                    ASSERT_EQ(out.plane[c][i], out.plane[c][i - 1]) << c << " " << i;
                }
            }
        }
        // The moved levels stay close to what was asked (a few steps, not a rescale).
        EXPECT_LE(out.plane[0][255], std::lround(3 * 255 * 0.3 * brightness) + 255);
    }
}

}  // namespace
