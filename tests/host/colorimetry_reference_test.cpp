#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/host_library.h"

using namespace ambrel_test;

namespace {

struct Gains {
    double red, green, blue;
};

Gains ReadGains(const DisplayColorContext* c, size_t at) {
    return Gains{ReadDouble(c, at), ReadDouble(c, at + 8), ReadDouble(c, at + 16)};
}

void ExpectGains(const DisplayColorContext* c, size_t at, Gains e, const char* name) {
    const Gains g = ReadGains(c, at);
    EXPECT_NEAR(g.red, e.red, 5e-7) << name;
    EXPECT_NEAR(g.green, e.green, 5e-7) << name;
    EXPECT_NEAR(g.blue, e.blue, 5e-7) << name;
    // The limiting channel is exactly 1.
    EXPECT_TRUE(g.red == 1.0 || g.green == 1.0 || g.blue == 1.0) << name;
}

void WriteChromaticity(DisplayColorContext* c, size_t at, double x, double y) {
    WriteTriple(c, at, x / y, 1.0, (1.0 - x - y) / y);
}

struct Prepared {
    int32_t result;
    std::string console;
};

Prepared Prepare(DisplayColorContext* c) {
    Prepared p{};
    p.console = CaptureStdout([&] { p.result = Library().Cctapi(1, c); });
    return p;
}

TEST(PrepareGains, DefaultColorimetryRelativeTargets) {
    RecordBuffer r;
    WriteDefaultColorimetry(r.context());
    WriteInt32(r.context(), offset::statusFlags, 0x1F);
    const Prepared p = Prepare(r.context());
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.console, "");
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0);
    ExpectGains(r.context(), offset::warmGains, {1.0, 0.971348, 0.869877}, "warm");
    ExpectGains(r.context(), offset::coolGains, {0.901402, 0.961821, 1.0}, "cool");
    const Gains n = ReadGains(r.context(), offset::neutralGains);
    EXPECT_EQ(n.red, 1.0);
    EXPECT_EQ(n.green, 1.0);
    EXPECT_EQ(n.blue, 1.0);
}

TEST(PrepareGains, DefaultColorimetryAbsoluteTargets) {
    RecordBuffer r;
    WriteDefaultColorimetry(r.context());
    WriteInt32(r.context(), offset::absoluteTargets, 7);
    const Prepared p = Prepare(r.context());
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.console, "");
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0);
    ExpectGains(r.context(), offset::warmGains, {1.0, 0.971222, 0.869580}, "warm");
    ExpectGains(r.context(), offset::coolGains, {0.901558, 0.961922, 1.0}, "cool");
    ExpectGains(r.context(), offset::neutralGains, {0.999820, 0.999901, 1.0}, "neutral");
}

TEST(PrepareGains, NarrowTriangleWalksTheWarmTargetInside) {
    RecordBuffer r;
    WriteTriple(r.context(), offset::redXYZ, 0.28125, 0.25, 0.25);
    WriteTriple(r.context(), offset::greenXYZ, 0.513158, 0.65, 0.547368);
    WriteTriple(r.context(), offset::blueXYZ, 0.1, 0.1, 0.157143);
    WriteTriple(r.context(), offset::whiteXYZ, 0.894408, 1.0, 0.954511);
    const Prepared p = Prepare(r.context());
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.console, "");
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0x1);
    ExpectGains(r.context(), offset::warmGains, {1.0, 0.718238, 0.193476}, "warm");
    ExpectGains(r.context(), offset::coolGains, {0.430227, 0.428142, 1.0}, "cool");
}

TEST(PrepareGains, ClampedEstimateWarnsInOrder) {
    RecordBuffer r;
    WriteDefaultColorimetry(r.context());
    WriteChromaticity(r.context(), offset::whiteXYZ, 0.52, 0.41);
    const Prepared p = Prepare(r.context());
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.console,
              "CCT out of range!!!\n"
              "Warning!! CCT samller than 4000!!!\n"
              "CCT out of range!!!\n"
              "Warning!! CCT samller than 4000!!!\n");
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0x8 | 0x2);
    ExpectGains(r.context(), offset::warmGains, {1.0, 0.849507, 0.608368}, "warm");
    ExpectGains(r.context(), offset::coolGains, {1.0, 0.849507, 0.608368}, "cool");
}

// A triangle whose edge from blue to green runs along the daylight locus just
// above D65 (y = x + 0.018): it holds the panel white (y - x = 0.0163) but none
// of the target whites from 5000 K to 8000 K (y - x >= 0.0189). Every walk
// reaches the panel's own temperature with the target still outside.
void WriteTightTriangle(DisplayColorContext* c) {
    WriteDefaultColorimetry(c);
    WriteChromaticity(c, offset::redXYZ, 0.40, 0.25);
    WriteChromaticity(c, offset::greenXYZ, 0.40, 0.418);
    WriteChromaticity(c, offset::blueXYZ, 0.25, 0.268);
}

TEST(PrepareGains, UnreachableTargetsEndAtThePanelWhite) {
    RecordBuffer r;
    WriteTightTriangle(r.context());
    const Prepared p = Prepare(r.context());
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.console, "");
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0x1);
    // Both walks end on the same target, so warm and cool agree.
    const Gains warm = ReadGains(r.context(), offset::warmGains);
    const Gains cool = ReadGains(r.context(), offset::coolGains);
    EXPECT_EQ(warm.red, cool.red);
    EXPECT_EQ(warm.green, cool.green);
    EXPECT_EQ(warm.blue, cool.blue);
    EXPECT_TRUE(warm.red == 1.0 || warm.green == 1.0 || warm.blue == 1.0);
    for (double g : {warm.red, warm.green, warm.blue}) {
        EXPECT_GT(g, 0.0);
        EXPECT_LE(g, 1.0);
    }

    // Absolute targets outside the triangle take the same fallback.
    WriteInt32(r.context(), offset::absoluteTargets, 1);
    EXPECT_EQ(Prepare(r.context()).result, 0);
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0x1);
    EXPECT_EQ(ReadDouble(r.context(), offset::warmGains + 16), warm.blue);
    EXPECT_EQ(ReadDouble(r.context(), offset::coolGains), warm.red);

    // So does command 3's fixed target.
    EXPECT_EQ(Library().Cctapi(3, r.context()), 0);
    EXPECT_EQ(ReadInt32(r.context(), offset::statusFlags), 0x1);
}

TEST(PrepareGains, ColorimetryTheSolverCannotUseIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const size_t fields[] = {offset::redXYZ, offset::greenXYZ, offset::blueXYZ, offset::whiteXYZ};
    struct Case {
        const char* what;
        int component;  // 0..2; -1 writes X as value with Y = 0.25 and Z = 0.5
        double value;
    };
    const Case cases[] = {
        {"Y = 0", 1, 0.0},          {"Y < 0", 1, -0.1},       {"X + Y + Z = 0", -1, -0.75},
        {"X NaN", 0, nan},          {"Y NaN", 1, nan},        {"Z NaN", 2, nan},
        {"X + Y + Z < 0", -1, -0.8}, {"X +inf", 0, inf},      {"Z -inf", 2, -inf},
        {"Y +inf", 1, inf},
    };
    for (const Case& k : cases) {
        for (size_t field : fields) {
            RecordBuffer r;
            WriteDefaultColorimetry(r.context());
            for (size_t at : {offset::warmGains, offset::coolGains, offset::neutralGains}) {
                WriteTriple(r.context(), at, 0.25, 0.5, 0.75);
            }
            if (k.component < 0) {
                WriteTriple(r.context(), field, k.value, 0.25, 0.5);  // sums exactly in binary
            } else {
                WriteDouble(r.context(), field + 8 * k.component, k.value);
            }
            const Prepared p = Prepare(r.context());
            EXPECT_EQ(p.result, -1) << k.what << " at " << field;
            EXPECT_EQ(p.console, "");
            for (size_t at : {offset::warmGains, offset::coolGains, offset::neutralGains}) {
                const Gains g = ReadGains(r.context(), at);
                EXPECT_EQ(g.red, 0.25);
                EXPECT_EQ(g.green, 0.5);
                EXPECT_EQ(g.blue, 0.75);
            }
        }
    }
}

TEST(PrepareGains, SlightlyNegativeXOrZIsAccepted) {
    // A wide-gamut red has z = 0; rounding leaves its Z a few millionths
    // either side of zero, and its chromaticity is still well defined.
    for (double z : {-0.000003, 0.0, 0.000004}) {
        for (size_t at : {offset::redXYZ + 16, offset::blueXYZ}) {
            RecordBuffer r;
            WriteDefaultColorimetry(r.context());
            WriteDouble(r.context(), at, z);
            const Prepared p = Prepare(r.context());
            EXPECT_EQ(p.result, 0) << at << " = " << z;
            for (size_t g : {offset::warmGains, offset::coolGains}) {
                const Gains gains = ReadGains(r.context(), g);
                for (double v : {gains.red, gains.green, gains.blue}) {
                    EXPECT_GT(v, 0.0) << at << " = " << z;
                    EXPECT_LE(v, 1.0) << at << " = " << z;
                }
            }
        }
    }
}

}  // namespace
