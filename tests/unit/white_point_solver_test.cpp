#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "colorimetry/cct_conversions.h"
#include "colorimetry/ramp_resample.h"
#include "colorimetry/warning_flags.h"
#include "colorimetry/white_point_solver.h"
#include "support/host_library.h"

using namespace ambrel;
using ambrel_test::CaptureStdout;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Built-in sRGB / D65 colorimetry.
const XYZ kRed{0.412456, 0.212673, 0.019334};
const XYZ kGreen{0.357576, 0.715152, 0.119192};
const XYZ kBlue{0.180437, 0.072175, 0.950304};
const XYZ kWhite{0.950469, 1.0, 1.08883};

XYZ FromChromaticity(double x, double y) { return XYZ{x / y, 1.0, (1.0 - x - y) / y}; }

TEST(PrimaryTriangle, StrictInsideInBothWindings) {
    const Chromaticity r{0, 0}, g{1, 0}, b{0, 1};
    struct Case {
        const char* name;
        Chromaticity target;
        bool inside;
    };
    const Case cases[] = {
        {"inside", {0.25, 0.25}, true},
        {"on an edge", {0.5, 0.0}, false},
        {"on the hypotenuse", {0.5, 0.5}, false},
        {"on a corner", {0.0, 0.0}, false},
        {"beyond the hypotenuse", {0.6, 0.6}, false},
        {"left of the triangle", {-0.1, 0.2}, false},
        {"NaN", {kNaN, 0.25}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInsidePrimaryTriangle(r, g, b, c.target), c.inside) << c.name << " RGB";
        EXPECT_EQ(IsInsidePrimaryTriangle(r, b, g, c.target), c.inside) << c.name << " RBG";
    }
}

TEST(ChannelGains, LimitingChannelIsExactlyOne) {
    const Chromaticity r = ChromaticityFromXYZ(kRed), g = ChromaticityFromXYZ(kGreen),
                       b = ChromaticityFromXYZ(kBlue);
    // Near the panel white every channel is near 1; a warm target limits red,
    // a cool one blue.
    const GainTriple warm = ComputeChannelGains(r, g, b, {0.3418, 0.3757}, kRed.Y, kGreen.Y, kBlue.Y);
    EXPECT_EQ(warm.red, 1.0);
    EXPECT_NEAR(warm.green, 0.995329, 5e-7);
    EXPECT_NEAR(warm.blue, 0.804239, 5e-7);
    const GainTriple cool = ComputeChannelGains(r, g, b, TargetWhiteFromCct(7502), kRed.Y,
                                                kGreen.Y, kBlue.Y);
    EXPECT_EQ(cool.blue, 1.0);
    EXPECT_LT(cool.red, 1.0);
    EXPECT_LT(cool.green, 1.0);
}

// Entry value = 1000 * plane + index, so every entry tells where it came from.
ColorRamp TaggedRamp() {
    ColorRamp ramp;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ramp.plane[c][i] = static_cast<uint16_t>(1000 * c + i);
    }
    return ramp;
}

TEST(ResampleRamp, UnitGainsReproduceTheSource) {
    const ColorRamp source = TaggedRamp();
    ColorRamp out{};
    ResampleRamp(out, GainTriple{1.0, 1.0, 1.0}, source);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(out.plane[c][i], source.plane[c][i]);
    }
}

TEST(ResampleRamp, IndicesHalvesUpAndHeldInsideTheRamp) {
    struct Case {
        double gain;
        int i;
        int index;
    };
    const Case cases[] = {
        {0.5, 0, 0},      {0.5, 1, 1},      {0.5, 2, 1},     {0.5, 3, 2},   {0.5, 255, 128},
        {2.0, 100, 200},  {2.0, 128, 255},  {2.0, 255, 255}, {1e300, 3, 255},
        {kInf, 0, 0},     {kInf, 1, 255},   {-0.5, 10, 0},   {-0.001, 255, 0},
        {-kInf, 5, 0},    {kNaN, 200, 0},   {1.0, 255, 255},
    };
    const ColorRamp source = TaggedRamp();
    for (const Case& k : cases) {
        ColorRamp out{};
        ResampleRamp(out, GainTriple{k.gain, k.gain, k.gain}, source);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(out.plane[c][k.i], 1000 * c + k.index)
                << "gain " << k.gain << " i " << k.i << " plane " << c;
        }
    }
}

TEST(ResampleRamp, HostileGainsNeverLeaveTheirPlane) {
    const double gains[] = {kNaN, kInf, -kInf, -3.0, 1.7, 1e308, -1e-300,
                            std::numeric_limits<double>::denorm_min()};
    const ColorRamp source = TaggedRamp();
    for (double g : gains) {
        ColorRamp out{};
        ResampleRamp(out, GainTriple{g, -g, g}, source);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                ASSERT_EQ(out.plane[c][i] / 1000, c) << "gain " << g << " i " << i;
            }
        }
    }
}

struct Solved {
    GainTriple gains;
    WhitePointSolution solution;
    int32_t flags;
    std::string console;
};

Solved Solve(const XYZ& r, const XYZ& g, const XYZ& b, const XYZ& w, TargetMode mode,
             Chromaticity fixed, int32_t offset, int32_t absolute) {
    Solved s{};
    warningFlags = 0;
    s.console = CaptureStdout([&] {
        s.gains = SolveWhitePointGains(r, g, b, w, mode, fixed, offset, absolute, nullptr,
                                       nullptr, &s.solution);
    });
    s.flags = warningFlags;
    return s;
}

TEST(WhitePointSolver, NarrowTriangleStepsTowardThePanel) {
    const XYZ r{0.28125, 0.25, 0.25}, g{0.513158, 0.65, 0.547368}, b{0.1, 0.1, 0.157143},
        w{0.894408, 1.0, 0.954511};
    const Solved warm = Solve(r, g, b, w, RelativeCct, {}, -1000, 0);
    EXPECT_EQ(warm.solution.referenceCct, 6307);
    EXPECT_EQ(warm.solution.currentCct, 5657);  // seven passes of 50 K from 5307 K
    EXPECT_EQ(warm.flags, TargetOutsideGamut);
    EXPECT_EQ(warm.console, "");
    EXPECT_EQ(warm.gains.red, 1.0);
    EXPECT_NEAR(warm.gains.green, 0.718238, 5e-7);
    EXPECT_NEAR(warm.gains.blue, 0.193476, 5e-7);

    const Solved cool = Solve(r, g, b, w, RelativeCct, {}, 1000, 0);
    EXPECT_EQ(cool.solution.currentCct, 7307);
    EXPECT_EQ(cool.flags, 0);
    EXPECT_NEAR(cool.gains.red, 0.430227, 5e-7);
    EXPECT_NEAR(cool.gains.green, 0.428142, 5e-7);
    EXPECT_EQ(cool.gains.blue, 1.0);
}

TEST(WhitePointSolver, SolutionHoldsTheWorkingValues) {
    ColorRamp source = TaggedRamp(), out{};
    WhitePointSolution s{};
    const GainTriple gains =
        SolveWhitePointGains(kRed, kGreen, kBlue, kWhite, AbsoluteCct, {}, 0, 5500, &source,
                             &out, &s);
    EXPECT_NEAR(s.redChromaticity.x, 0.64, 5e-6);
    EXPECT_EQ(s.greenLuminance, kGreen.Y);
    EXPECT_EQ(s.currentCct, 5500);
    const Chromaticity t = TargetWhiteFromCct(5500);
    EXPECT_EQ(s.target.x, t.x);
    EXPECT_EQ(s.target.y, t.y);
    // The optional ramp output is the source resampled by the gains.
    ColorRamp expected{};
    ResampleRamp(expected, gains, source);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(out.plane[c][i], expected.plane[c][i]);
    }
}

// A triangle whose edge from blue to green runs along the daylight locus just
// above D65 (y = x + 0.018): the panel white (y - x = 0.0163) is inside, every
// target white from 5000 K to 8000 K (y - x >= 0.0189) is not.
const XYZ kTightRed = FromChromaticity(0.40, 0.25);
const XYZ kTightGreen = FromChromaticity(0.40, 0.418);
const XYZ kTightBlue = FromChromaticity(0.25, 0.268);

void ExpectPanelWhiteTarget(const Solved& s, const char* name) {
    const Chromaticity w = ChromaticityFromXYZ(kWhite);
    EXPECT_EQ(s.solution.target.x, w.x) << name;
    EXPECT_EQ(s.solution.target.y, w.y) << name;
    EXPECT_EQ(s.flags & TargetOutsideGamut, TargetOutsideGamut) << name;
    const GainTriple e = ComputeChannelGains(s.solution.redChromaticity,
                                             s.solution.greenChromaticity,
                                             s.solution.blueChromaticity, w, kTightRed.Y,
                                             kTightGreen.Y, kTightBlue.Y);
    EXPECT_EQ(s.gains.red, e.red) << name;
    EXPECT_EQ(s.gains.green, e.green) << name;
    EXPECT_EQ(s.gains.blue, e.blue) << name;
    EXPECT_TRUE(std::isfinite(s.gains.red) && std::isfinite(s.gains.green) &&
                std::isfinite(s.gains.blue))
        << name;
}

TEST(WhitePointSolver, UnreachableTargetsFallBackToThePanelWhite) {
    ASSERT_TRUE(IsInsidePrimaryTriangle(ChromaticityFromXYZ(kTightRed),
                                        ChromaticityFromXYZ(kTightGreen),
                                        ChromaticityFromXYZ(kTightBlue),
                                        ChromaticityFromXYZ(kWhite)));

    // The walk reaches the panel's own 6502 K and still finds no target inside.
    const Solved warm = Solve(kTightRed, kTightGreen, kTightBlue, kWhite, RelativeCct, {},
                              -1000, 0);
    ExpectPanelWhiteTarget(warm, "relative, walked all the way");
    EXPECT_EQ(warm.solution.currentCct, 6502);
    EXPECT_EQ(warm.console, "");

    const Solved none = Solve(kTightRed, kTightGreen, kTightBlue, kWhite, RelativeCct, {}, 0, 0);
    ExpectPanelWhiteTarget(none, "relative, offset 0");

    const Solved fixed = Solve(kTightRed, kTightGreen, kTightBlue, kWhite, FixedChromaticity,
                               {0.3418, 0.3757}, 0, 0);
    ExpectPanelWhiteTarget(fixed, "fixed");

    const Solved absolute = Solve(kTightRed, kTightGreen, kTightBlue, kWhite, AbsoluteCct, {},
                                  0, 5500);
    ExpectPanelWhiteTarget(absolute, "absolute");
    EXPECT_EQ(absolute.flags, TargetOutsideGamut);
    EXPECT_EQ(absolute.console, "");
}

TEST(WhitePointSolver, ReachableTargetsRaiseNoBit) {
    const Solved fixed = Solve(kRed, kGreen, kBlue, kWhite, FixedChromaticity, {0.3127, 0.329},
                               0, 0);
    EXPECT_EQ(fixed.flags, 0);
    EXPECT_EQ(fixed.solution.target.x, 0.3127);
    const Solved absolute = Solve(kRed, kGreen, kBlue, kWhite, AbsoluteCct, {}, 0, 7500);
    EXPECT_EQ(absolute.flags, 0);
}

TEST(WhitePointSolver, UncheckedColorimetryEndsWithoutLeavingTheRamp) {
    // Callers other than PrepareGains pass the record unchecked: a zeroed or
    // NaN colorimetry must still end, and its ramp output stays in the ramp.
    const XYZ zero{0, 0, 0}, nan{kNaN, kNaN, kNaN};
    const XYZ* sets[][4] = {{&zero, &zero, &zero, &zero}, {&nan, &kGreen, &kBlue, &kWhite},
                            {&kRed, &kGreen, &kBlue, &nan}};
    const ColorRamp source = TaggedRamp();
    for (const auto& set : sets) {
        for (TargetMode mode : {FixedChromaticity, RelativeCct, AbsoluteCct}) {
            ColorRamp out{};
            warningFlags = 0;
            CaptureStdout([&] {
                SolveWhitePointGains(*set[0], *set[1], *set[2], *set[3], mode, {0.3127, 0.329},
                                     -1000, 5500, &source, &out, nullptr);
            });
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < 256; ++i) ASSERT_EQ(out.plane[c][i] / 1000, c);
            }
        }
    }
}

}  // namespace
