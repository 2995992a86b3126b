#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "colorimetry/ramp_synthesis.h"
#include "colorimetry/warning_flags.h"
#include "support/host_library.h"

using namespace ambrel;
using ambrel_test::CaptureStdout;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(LerpGains, FactorIsHeldToZeroOne) {
    const GainTriple near{1.0, 0.5, 0.0}, far{0.0, 1.0, 1.0};
    struct Case {
        double factor;
        GainTriple expected;
    };
    const Case cases[] = {
        {-2.0, near}, {0.0, near}, {0.25, {0.75, 0.625, 0.25}}, {1.0, far}, {7.0, far},
    };
    for (const Case& c : cases) {
        const GainTriple g = LerpGains(c.factor, near, far);
        EXPECT_EQ(g.red, c.expected.red) << c.factor;
        EXPECT_EQ(g.green, c.expected.green) << c.factor;
        EXPECT_EQ(g.blue, c.expected.blue) << c.factor;
    }
}

// Entry value = 1000 * plane + index: every output entry tells where it came from.
std::unique_ptr<DisplayColorContext> TaggedContext() {
    auto c = std::make_unique<DisplayColorContext>();
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) c->baseRamp.plane[p][i] = static_cast<uint16_t>(1000 * p + i);
    }
    c->redXYZ = {0.412456, 0.212673, 0.019334};
    c->greenXYZ = {0.357576, 0.715152, 0.119192};
    c->blueXYZ = {0.180437, 0.072175, 0.950304};
    c->whiteXYZ = {0.950469, 1.0, 1.08883};
    return c;
}

TEST(BlendGainsAndResample, EndsTakeTheGainsExactly) {
    // At the ends the other triple is not consulted, even when it is not a number.
    auto c = TaggedContext();
    const GainTriple bad{kNaN, kNaN, kNaN}, half{0.5, 0.5, 0.5};
    BlendGainsAndResample(1.0, bad, half, c->outputRamp, c->baseRamp);
    EXPECT_EQ(c->outputRamp.plane[1][255], 1000 + 128);
    BlendGainsAndResample(0.0, half, bad, c->outputRamp, c->baseRamp);
    EXPECT_EQ(c->outputRamp.plane[2][255], 2000 + 128);
}

void ExpectOutputInsideItsPlanes(const DisplayColorContext& c, const char* what, double g) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(c.outputRamp.plane[p][i] / 1000, p) << what << " gain " << g << " i " << i;
        }
    }
}

// The gain triples and the colorimetry are in the host-visible record; whatever
// a host wrote there, the ramp operations read only inside baseRamp.
TEST(RampSynthesis, ExtremeUsableGainsNeverLeaveTheRamp) {
    for (double g : {3.5, 1e308, 1e-300}) {
        const GainTriple t{g, 1.0 / g, g};
        for (double strength : {0.5, 0.75, 1.0, 1.25, 1.5}) {
            auto c = TaggedContext();
            c->warmGains = c->coolGains = c->neutralGains = t;
            c->absoluteTargets = 1;
            c->strength = strength;
            ASSERT_EQ(BlendRampByStrength(*c), 0);
            ExpectOutputInsideItsPlanes(*c, "blend", g);
        }
        auto c = TaggedContext();
        c->neutralGains = t;
        c->absoluteTargets = 1;
        EXPECT_EQ(BuildBoostedNeutralRamp(*c), 0);
        ExpectOutputInsideItsPlanes(*c, "boosted neutral", g);
    }
}

TEST(RampSynthesis, UnusableRecordValuesAreRefusedWithTheRampUntouched) {
    for (double g : {kNaN, kInf, -kInf, -1.0, 0.0}) {
        const GainTriple t{0.5, g, 0.5};
        for (double strength : {0.5, 0.75, 1.0, 1.25, 1.5}) {
            auto c = TaggedContext();
            c->warmGains = c->coolGains = c->neutralGains = t;
            c->absoluteTargets = 1;
            c->strength = strength;
            EXPECT_EQ(BlendRampByStrength(*c), -1) << strength << " " << g;
            EXPECT_EQ(c->outputRamp.plane[1][255], 0);
        }
        auto c = TaggedContext();
        c->neutralGains = t;
        c->absoluteTargets = 1;
        EXPECT_EQ(BuildBoostedNeutralRamp(*c), -1) << g;
        EXPECT_EQ(c->outputRamp.plane[1][255], 0);

        auto w = TaggedContext();
        w->whiteXYZ = {0.0, g, 0.5};
        CaptureStdout([&] { EXPECT_EQ(BuildBoostedWarmRamp(*w), -1) << g; });
        EXPECT_EQ(w->outputRamp.plane[1][255], 0);
    }
}

TEST(RampSynthesis, BoostedWarmRefusesGainsTheSolverCannotDefine) {
    // A small triangle around (0.62, 0.33) holds neither the fixed target nor
    // the panel white that the solver falls back to; its gains come out NaN.
    auto w = TaggedContext();
    w->redXYZ = {0.64 / 0.33 * 0.2, 0.2, 0.03 / 0.33 * 0.2};
    w->greenXYZ = {0.60 / 0.37 * 0.7, 0.7, 0.03 / 0.37 * 0.7};
    w->blueXYZ = {0.62 / 0.30 * 0.1, 0.1, 0.08 / 0.30 * 0.1};
    CaptureStdout([&] { EXPECT_EQ(BuildBoostedWarmRamp(*w), -1); });
    EXPECT_EQ(w->outputRamp.plane[0][255], 0);
}

TEST(RampSynthesis, BoostedNeutralUsesTheNeutralGainsOnlyForAbsoluteTargets) {
    auto c = TaggedContext();
    c->neutralGains = {0.5, 0.5, 0.5};
    BuildBoostedNeutralRamp(*c);
    EXPECT_EQ(c->outputRamp.plane[0][100], 110);  // 100 * 1.1
    c->absoluteTargets = 1;
    BuildBoostedNeutralRamp(*c);
    EXPECT_EQ(c->outputRamp.plane[0][100], 55);  // 100 * 0.55
}

TEST(RampSynthesis, NotANumberStrengthBehavesAsNeutral) {
    auto c = TaggedContext();
    c->warmGains = c->coolGains = {0.5, 0.5, 0.5};
    c->strength = kNaN;
    EXPECT_EQ(BlendRampByStrength(*c), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(c->outputRamp.plane[1][i], 1000 + i);
}

}  // namespace
