// Maker profiles of wide-gamut panels through the shared library. Their red
// primary has z = 0, so the stored colorant, adapted back to the panel white,
// leaves a red Z of a few millionths either side of zero. The expected gains
// come from a model of the panel computed here, by other means than the
// library's: a 3 x 3 solve for the primaries' shares of the target white.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/matrix3.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

using Vec = Vec3;
using Mat = Mat3;

struct Xy {
    double x, y;
};

struct Gamut {
    const char* name;
    Xy red, green, blue, white;  // the white as a panel of that kind measures
};

const Gamut kGamuts[] = {
    {"sRGB", {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3135, 0.3291}},
    {"Display P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3129, 0.3284}},
    {"DCI-P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}},
    {"Rec. 2020", {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3127, 0.3290}},
};

Vec XyzOf(Xy c, double Y) { return {c.x / c.y * Y, Y, (1.0 - c.x - c.y) / c.y * Y}; }

double Det(const Mat& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cramer's rule.
Vec Solve(const Mat& m, const Vec& b) {
    const double d = Det(m);
    Vec x{};
    for (int c = 0; c < 3; ++c) {
        Mat mc = m;
        for (int r = 0; r < 3; ++r) mc[r][c] = b[r];
        x[c] = Det(mc) / d;
    }
    return x;
}

Mat Inverse(const Mat& m) {
    Mat inv{};
    for (int c = 0; c < 3; ++c) {
        Vec e{};
        e[c] = 1.0;
        const Vec col = Solve(m, e);
        for (int r = 0; r < 3; ++r) inv[r][c] = col[r];
    }
    return inv;
}

// Bradford cone response (Lam 1985), the inverse computed rather than tabled.
const Mat kBradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

Mat Adaptation(const Vec& from, const Vec& to) {
    const Vec a = Mul(kBradford, from), b = Mul(kBradford, to);
    Mat scale{};
    for (int i = 0; i < 3; ++i) scale[i][i] = b[i] / a[i];
    return Mul(Inverse(kBradford), Mul(scale, kBradford));
}

// --- target whites, from the published formulas -----------------------------

// McCamy's cubic in the coefficients the library documents, truncated.
int EstimateKelvin(Xy c) {
    const double n = (c.x - 0.332) / (0.1858 - c.y);
    return static_cast<int>(437.0 * n * n * n + 3601.0 * n * n + 6831.0 * n + 5517.0);
}

Xy Planckian(double t) {  // Kim et al. 2002, 4000 K and above
    const double x = -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.24039;
    return {x, 3.081758 * x * x * x - 5.8733867 * x * x + 3.75112997 * x - 0.37001483};
}

Xy Daylight(double t) {  // CIE 015, daylight locus
    const bool low = t <= 7000;
    const double x = (low ? -4.607e9 : -2.0064e9) / (t * t * t) +
                     (low ? 2.9678e6 : 1.9018e6) / (t * t) + (low ? 0.09911e3 : 0.24748e3) / t +
                     (low ? 0.244063 : 0.23704);
    return {x, -3.0 * x * x + 2.87 * x - 0.275};
}

// 0.003 beyond the daylight locus in CIE 1960 uv, away from the Planckian.
Xy TargetWhite(double t) {
    auto uv = [](Xy c) {
        const double d = -2.0 * c.x + 12.0 * c.y + 3.0;
        return Xy{4.0 * c.x / d, 6.0 * c.y / d};
    };
    const Xy p = uv(Planckian(t)), d = uv(Daylight(t));
    const double len = std::hypot(d.x - p.x, d.y - p.y);
    const double u = d.x + 0.003 * (d.x - p.x) / len, v = d.y + 0.003 * (d.y - p.y) / len;
    const double den = 2.0 * u - 8.0 * v + 4.0;
    return {3.0 * u / den, 2.0 * v / den};
}

Xy ChromaticityOf(const Vec& v) {
    const double s = v[0] + v[1] + v[2];
    return {v[0] / s, v[1] / s};
}

// The brightest drive of the three primaries whose mix has the target's
// chromaticity, gamma-encoded with 2.2 as the library's solver assumes.
Vec ExpectedGains(const Vec primaries[3], Xy target) {
    Mat perUnitY{};
    for (int c = 0; c < 3; ++c) {
        const Xy p = ChromaticityOf(primaries[c]);
        const Vec unit = XyzOf(p, 1.0);
        for (int r = 0; r < 3; ++r) perUnitY[r][c] = unit[r];
    }
    const Vec shares = Solve(perUnitY, XyzOf(target, 1.0));  // luminance shares, sum 1
    double white = INFINITY;
    for (int c = 0; c < 3; ++c) white = std::fmin(white, primaries[c][1] / shares[c]);
    Vec gains{};
    for (int c = 0; c < 3; ++c) gains[c] = std::pow(shares[c] * white / primaries[c][1], 1.0 / 2.2);
    return gains;
}

Vec ReadVec(const DisplayColorContext* c, size_t at) {
    return {ReadDouble(c, at), ReadDouble(c, at + 8), ReadDouble(c, at + 16)};
}

// The maker profile of a panel of this gamut: colorants adapted to D50 as ICC
// stores them, the measured white in 'wtpt', red Z moved by redZUnits.
IccBytes PanelProfile(const Gamut& g, int redZUnits) {
    const Vec white = XyzOf(g.white, 1.0);
    Mat chroma{};
    const Xy primaries[3] = {g.red, g.green, g.blue};
    for (int c = 0; c < 3; ++c) {
        const Vec unit = XyzOf(primaries[c], 1.0);
        for (int r = 0; r < 3; ++r) chroma[r][c] = unit[r];
    }
    const Vec scale = Solve(chroma, white);
    const Vec d50{0xF6D6 / 65536.0, 1.0, 0xD32D / 65536.0};  // the writer's illuminant
    const Mat toD50 = Adaptation(white, d50);

    MakerProfileOptions o;
    o.white = {white[0], white[1], white[2]};
    IccProfileLayout layout = MakerProfileLayout(o);
    const char* sigs[3] = {"rXYZ", "gXYZ", "bXYZ"};
    for (int c = 0; c < 3; ++c) {
        Vec colorant{};
        for (int r = 0; r < 3; ++r) colorant[r] = chroma[r][c] * scale[c];
        const Vec stored = Mul(toD50, colorant);
        std::array<int32_t, 3> raw = {S15(stored[0]), S15(stored[1]), S15(stored[2])};
        if (c == 0) raw[2] += redZUnits;
        layout.tags[FindEntry(layout, sigs[c])].data = XyzTagRaw({raw});
    }
    return WriteIcc(layout);
}

void ExpectNear(const Vec& actual, const Vec& expected, const std::string& what) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 1e-9) << what << " channel " << c;
        EXPECT_GT(actual[c], 0.0) << what;
        EXPECT_LE(actual[c], 1.0) << what;
    }
    EXPECT_TRUE(actual[0] == 1.0 || actual[1] == 1.0 || actual[2] == 1.0) << what;
}

TEST(WideGamutPanel, GetsReadingGainsAndARampWhateverTheRoundingOfRedZ) {
    const HostLibrary& lib = Library();
    TempFolder dir;
    for (const Gamut& g : kGamuts) {
        for (int units : {-1, 0, 1}) {
            const std::string what = std::string(g.name) + ", red Z " + std::to_string(units);
            const std::string path = dir.At("panel.icm");
            WriteFile(path, PanelProfile(g, units));

            int32_t source = -9;
            DisplayColorContext* c = lib.Open(path.c_str(), &source);
            ASSERT_NE(c, nullptr) << what;
            ASSERT_EQ(source, 1) << what;
            if (std::fabs(1.0 - g.red.x - g.red.y) < 1e-12) {
                EXPECT_LT(std::fabs(ReadDouble(c, offset::redXYZ + 16)), 1e-4) << what;
            }
            std::string console;
            console += CaptureStdout([&] { EXPECT_EQ(lib.Cctapi(1, c), 0) << what; });
            EXPECT_EQ(ReadInt32(c, offset::statusFlags), 0) << what;

            const Vec primaries[3] = {ReadVec(c, offset::redXYZ), ReadVec(c, offset::greenXYZ),
                                      ReadVec(c, offset::blueXYZ)};
            const int kelvin = EstimateKelvin(ChromaticityOf(ReadVec(c, offset::whiteXYZ)));
            const Vec warm = ExpectedGains(primaries, TargetWhite(kelvin - 1000));
            const Vec cool = ExpectedGains(primaries, TargetWhite(kelvin + 1000));
            ExpectNear(ReadVec(c, offset::warmGains), warm, what + " warm");
            ExpectNear(ReadVec(c, offset::coolGains), cool, what + " cool");

            // Halfway to warm: the top input takes the entry the blended gain names.
            WriteDouble(c, offset::strength, 0.75);
            EXPECT_EQ(lib.Cctapi(2, c), 0) << what;
            const Vec actualWarm = ReadVec(c, offset::warmGains);
            for (int p = 0; p < 3; ++p) {
                const int index = static_cast<int>(255.0 * (0.5 + 0.5 * actualWarm[p]) + 0.5);
                EXPECT_EQ(ReadRampEntry(c, offset::outputRamp, p, 255),
                          ReadRampEntry(c, offset::baseRamp, p, index))
                    << what << " plane " << p;
                EXPECT_NE(ReadRampEntry(c, offset::outputRamp, p, 255),
                          ReadRampEntry(c, offset::baseRamp, p, 0))
                    << what << " plane " << p;
            }
            EXPECT_EQ(console, "") << what;
            lib.Close(c);
        }
    }
}

}  // namespace
