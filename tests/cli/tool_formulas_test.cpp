// The tool's own colorimetry (loci, targets and preset gains it computes to
// draw and label pictures without the library's internals) against the
// published reference values.
#include <gtest/gtest.h>

#include <cmath>

#include "loci.h"
#include "preset_gains.h"

namespace ambrel_tool {
namespace {

TEST(ToolFormulas, LociAndTargetWhitesMatchTheReferenceValues) {
    const struct {
        const char* name;
        Chromaticity value;
        double x, y;
    } cases[] = {
        {"daylight 6504", DaylightLocus(6504), 0.312714, 0.329119},
        {"planckian 6504", PlanckianLocus(6504), 0.313432, 0.323602},
        {"target 6504", TargetWhite(6504), 0.312033, 0.334356},
        {"daylight 7000", DaylightLocus(7000), 0.305357, 0.321646},
        {"planckian 2222", PlanckianLocus(2222), 0.503188, 0.415251},
        {"daylight 3000 is 4000", DaylightLocus(3000), DaylightLocus(4000).x, DaylightLocus(4000).y},
        {"planckian 1000 is 1667", PlanckianLocus(1000), PlanckianLocus(1667).x,
         PlanckianLocus(1667).y},
        {"target 3999 is 4000", TargetWhite(3999), TargetWhite(4000).x, TargetWhite(4000).y},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.value.x, c.x, 5e-7) << c.name;
        EXPECT_NEAR(c.value.y, c.y, 5e-7) << c.name;
    }
}

TEST(ToolFormulas, EstimateTruncatesAndHoldsTheRange) {
    EXPECT_EQ(EstimateCct({0.3127, 0.329}).kelvin, 6504);
    EXPECT_FALSE(EstimateCct({0.3127, 0.329}).clamped);
    const CctEstimate infinite = EstimateCct({0.3, 0.1858});
    EXPECT_EQ(infinite.kelvin, 2222);
    EXPECT_TRUE(infinite.clamped);
    const CctEstimate blue = EstimateCct({0.2, 0.1});
    EXPECT_TRUE(blue.clamped);
    EXPECT_TRUE(blue.kelvin == 2222 || blue.kelvin == 13000);
}

TEST(ToolFormulas, ResamplingHoldsEveryIndexInsideTheRamp) {
    ColorRamp source;
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) source.plane[c][i] = uint16_t(i * 256 + c);
    }
    ColorRamp out;
    ResampleByGains(out, {2.0, -1.0, std::nan("")}, source);
    EXPECT_EQ(out.plane[0][200], source.plane[0][255]);
    EXPECT_EQ(out.plane[1][200], source.plane[1][0]);
    EXPECT_EQ(out.plane[2][200], source.plane[2][0]);
    ResampleByGains(out, {0.5, 1.0, 1.0}, source);
    for (const auto& [i, index] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}, {255, 128}}) {
        EXPECT_EQ(out.plane[0][i], source.plane[0][index]) << i;
    }
}

TEST(ToolFormulas, TriangleTestTakesBothWindingsAndLeavesEdgesOutside) {
    const Chromaticity r{0, 0}, g{1, 0}, b{0, 1};
    EXPECT_TRUE(InsidePrimaryTriangle(r, g, b, {0.25, 0.25}));
    EXPECT_TRUE(InsidePrimaryTriangle(r, b, g, {0.25, 0.25}));
    EXPECT_FALSE(InsidePrimaryTriangle(r, g, b, {0.5, 0}));
    EXPECT_FALSE(InsidePrimaryTriangle(r, g, b, {0, 0}));
    EXPECT_FALSE(InsidePrimaryTriangle(r, g, b, {0.6, 0.6}));
}

TEST(ToolFormulas, APresetTargetOutsideThePrimariesLeavesTheWhiteWhereItIs) {
    // A narrow triangle around the white that holds neither reader target.
    DisplayColorContext c{};
    c.redXYZ = {0.33, 0.32, 0.35};
    c.greenXYZ = {0.30, 0.36, 0.34};
    c.blueXYZ = {0.30, 0.30, 0.40};
    c.whiteXYZ = {0.93, 0.98, 1.09};
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) c.baseRamp.plane[p][i] = uint16_t(i << 8);
    }
    const PresetRamp preset = ComputePresetRamp(c, 2);
    EXPECT_TRUE(preset.targetOutsideGamut);
    EXPECT_EQ(preset.target.x, ChromaticityOf(c.whiteXYZ).x);
    EXPECT_EQ(preset.level, -25);
    EXPECT_EQ(std::fmax(preset.gains.red, std::fmax(preset.gains.green, preset.gains.blue)), 1.0);
}

}  // namespace
}  // namespace ambrel_tool
