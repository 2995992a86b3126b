// Display profiles whose 'wtpt' holds the PCS illuminant and whose 'chad'
// holds the adaptation they applied (v4, and many v2.4): the panel's own
// white and primaries come back through the shared library, read by byte
// offset. The expected values are a model of the panel computed here: its
// primaries and measured white, the Bradford matrix with the inverse computed
// (not the library's seven-decimal table) and a Gauss-Jordan inverse.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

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

struct Panel {
    const char* name;
    Xy red, green, blue, white;  // the white as such a panel measures
};

const Panel kSrgbPanel = {"sRGB, D65", {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};
const Panel kDisplayP3Panel = {
    "Display P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3129, 0.3284}};

// The writer's header illuminant, D50 as ICC profiles store it.
const std::array<int32_t, 3> kIlluminantRaw = {0xF6D6, 0x10000, 0xD32D};
const Vec kIlluminant = {0xF6D6 / 65536.0, 1.0, 0xD32D / 65536.0};

Vec XyzOf(Xy c, double Y) { return {c.x / c.y * Y, Y, (1.0 - c.x - c.y) / c.y * Y}; }

Xy ChromaticityOf(const Vec& v) {
    const double s = v[0] + v[1] + v[2];
    return {v[0] / s, v[1] / s};
}

// Gauss-Jordan with partial pivoting.
Mat Inverse(Mat a) {
    Mat inv{};
    for (int i = 0; i < 3; ++i) inv[i][i] = 1.0;
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double p = a[col][col];
        for (int j = 0; j < 3; ++j) {
            a[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (int j = 0; j < 3; ++j) {
                a[r][j] -= f * a[col][j];
                inv[r][j] -= f * inv[col][j];
            }
        }
    }
    return inv;
}

const Mat kBradford = {
    {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

Mat Bradford(const Vec& from, const Vec& to) {
    const Vec a = Mul(kBradford, from), b = Mul(kBradford, to);
    Mat scale{};
    for (int i = 0; i < 3; ++i) scale[i][i] = b[i] / a[i];
    return Mul(Inverse(kBradford), Mul(scale, kBradford));
}

// The panel's colorants (columns red, green, blue), summing to its white at Y 1.
std::array<Vec, 3> Colorants(const Panel& p) {
    const Xy xy[3] = {p.red, p.green, p.blue};
    Mat chroma{};
    for (int c = 0; c < 3; ++c) {
        const Vec unit = XyzOf(xy[c], 1.0);
        for (int r = 0; r < 3; ++r) chroma[r][c] = unit[r];
    }
    const Vec scale = Mul(Inverse(chroma), XyzOf(p.white, 1.0));
    std::array<Vec, 3> out{};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out[c][r] = chroma[r][c] * scale[c];
    }
    return out;
}

IccBytes RawXyz(const Vec& v) { return XyzTagRaw({{S15(v[0]), S15(v[1]), S15(v[2])}}); }

void SetTag(IccProfileLayout& layout, const char* sig, IccBytes data) {
    const int at = FindEntry(layout, sig);
    if (at >= 0) {
        layout.tags[at].data = std::move(data);
        return;
    }
    IccTagEntry entry;
    entry.signature = Sig(sig);
    entry.data = std::move(data);
    layout.tags.push_back(std::move(entry));
}

void RemoveTag(IccProfileLayout& layout, const char* sig) {
    const int at = FindEntry(layout, sig);
    if (at >= 0) layout.tags.erase(layout.tags.begin() + at);
}

// The panel's profile as a v4 writer makes it: 'mluc' texts, the PCS
// illuminant in 'wtpt', the Bradford matrix from the panel white to it in
// 'chad', and the colorants adapted by that matrix.
IccProfileLayout V4Profile(const Panel& p) {
    IccProfileLayout layout = MakerProfileLayout();
    layout.version = 0x04300000;
    SetTag(layout, "desc", MlucTag({Localized("en", "US", u"QALU panel")}));
    SetTag(layout, "cprt", MlucTag({Localized("en", "US", u"No copyright, test data")}));
    SetTag(layout, "wtpt", XyzTagRaw({kIlluminantRaw}));
    const Mat chad = Bradford(XyzOf(p.white, 1.0), kIlluminant);
    SetTag(layout, "chad", ChadTag(chad));
    const std::array<Vec, 3> colorants = Colorants(p);
    const char* sigs[3] = {"rXYZ", "gXYZ", "bXYZ"};
    for (int c = 0; c < 3; ++c) SetTag(layout, sigs[c], RawXyz(Mul(chad, colorants[c])));
    return layout;
}

// The same panel as a v2 writer makes it: the measured white in 'wtpt'.
IccProfileLayout V2Profile(const Panel& p) {
    IccProfileLayout layout = MakerProfileLayout();
    const Vec white = XyzOf(p.white, 1.0);
    SetTag(layout, "wtpt", RawXyz(white));
    const Mat toD50 = Bradford(white, kIlluminant);
    const std::array<Vec, 3> colorants = Colorants(p);
    const char* sigs[3] = {"rXYZ", "gXYZ", "bXYZ"};
    for (int c = 0; c < 3; ++c) SetTag(layout, sigs[c], RawXyz(Mul(toD50, colorants[c])));
    return layout;
}

Vec ReadVec(const DisplayColorContext* c, size_t at) {
    return {ReadDouble(c, at), ReadDouble(c, at + 8), ReadDouble(c, at + 16)};
}

class AdaptedWhite : public ::testing::Test {
protected:
    struct Opened {
        int32_t source = -9;
        int32_t errorType = -9;
        std::vector<unsigned char> record;
        Vec red{}, green{}, blue{}, white{};
        Vec warm{};
    };

    Opened Open(const IccProfileLayout& layout) {
        const std::string path = dir.At("panel.icm");
        WriteFile(path, WriteIcc(layout));
        Opened o;
        DisplayColorContext* c = nullptr;
        // A D50 panel's warm target lies below the engine's range: its warning
        // line is not what these tests look at.
        CaptureStdout([&] { c = lib.Open(path.c_str(), &o.source); });
        o.errorType = lib.GetErrorType();
        if (c == nullptr) return o;
        o.record = RecordBytes(c);
        o.red = ReadVec(c, offset::redXYZ);
        o.green = ReadVec(c, offset::greenXYZ);
        o.blue = ReadVec(c, offset::blueXYZ);
        o.white = ReadVec(c, offset::whiteXYZ);
        o.warm = ReadVec(c, offset::warmGains);
        lib.Close(c);
        return o;
    }

    void TearDown() override { lib.Close(nullptr); }

    const HostLibrary& lib = Library();
    TempFolder dir;
};

void ExpectNearVec(const Vec& actual, const Vec& expected, double tolerance,
                   const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
    }
}

TEST_F(AdaptedWhite, V4ProfilesGiveThePanelsOwnWhiteAndPrimaries) {
    for (const Panel& p : {kSrgbPanel, kDisplayP3Panel}) {
        SCOPED_TRACE(p.name);
        const Opened v4 = Open(V4Profile(p));
        ASSERT_EQ(v4.source, 1);
        ASSERT_EQ(v4.errorType, 0);

        // 'chad' and the colorants are rounded to 1 / 65536 each; through the
        // inverse that leaves up to about 1.1e-5.
        const Vec white = XyzOf(p.white, 1.0);
        ExpectNearVec(v4.white, white, 3e-5, "white");
        const Xy xy = ChromaticityOf(v4.white);
        EXPECT_NEAR(xy.x, p.white.x, 2e-5);
        EXPECT_NEAR(xy.y, p.white.y, 2e-5);
        const std::array<Vec, 3> colorants = Colorants(p);
        ExpectNearVec(v4.red, colorants[0], 3e-5, "red");
        ExpectNearVec(v4.green, colorants[1], 3e-5, "green");
        ExpectNearVec(v4.blue, colorants[2], 3e-5, "blue");

        // The same panel in v2 form, measured white in 'wtpt', is characterised
        // alike, and so gets the same warm gains: the estimate is the panel's
        // own temperature, not the 5000 K of the PCS illuminant.
        const Opened v2 = Open(V2Profile(p));
        ASSERT_EQ(v2.errorType, 0);
        ExpectNearVec(v4.white, v2.white, 5e-5, "white beside v2");
        ExpectNearVec(v4.red, v2.red, 5e-5, "red beside v2");
        ExpectNearVec(v4.warm, v2.warm, 2e-3, "warm gains beside v2");
    }
}

TEST_F(AdaptedWhite, V2ProfileWithItsMeasuredWhiteIgnoresChadBitForBit) {
    // 'wtpt' is the panel's own white, so 'chad' is not needed to find it.
    IccProfileLayout withChad = V2Profile(kSrgbPanel);
    const Opened without = Open(withChad);
    SetTag(withChad, "chad", ChadTag(Bradford(XyzOf(kSrgbPanel.white, 1.0), kIlluminant)));
    const Opened with = Open(withChad);
    ASSERT_EQ(with.errorType, 0);
    EXPECT_EQ(with.record, without.record);
}

// 'chad' that cannot be trusted to undo the adaptation leaves the profile to
// 'wtpt' and the Bradford step, exactly as a profile without 'chad'; those
// the reader refuses give the defaults as any refused profile.
TEST_F(AdaptedWhite, DamagedOrOddChadFallsBackToTheMediaWhite) {
    auto rows = [](const Mat& m, size_t count) {
        std::vector<double> v;
        for (const Vec& r : m) v.insert(v.end(), r.begin(), r.end());
        v.resize(count, 0.25);
        return v;
    };
    const Mat chad = Bradford(XyzOf(kSrgbPanel.white, 1.0), kIlluminant);
    IccBytes chadAsXyz = XyzTag(chad[0][0], chad[0][1], chad[0][2]);
    IccBytes privateType = ChadTag(chad);
    privateType[0] = 'z';

    const struct {
        const char* name;
        IccBytes chad;
        int32_t errorType;  // 0: loaded, as the same profile without 'chad'
    } cases[] = {
        {"private type holding nine numbers", privateType, 0},
        {"eight numbers", Sf32Tag(rows(chad, 8)), -2},
        {"twelve numbers", Sf32Tag(rows(chad, 12)), 0},
        {"all zero", Sf32Tag(std::vector<double>(9, 0.0)), 0},
        {"two equal rows", ChadTag({chad[0], chad[0], chad[2]}), 0},
        {"near singular", ChadTag({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1.0 / 65536}}}), 0},
        {"largest entries, singular", Sf32Tag(std::vector<double>(9, 32767.0)), 0},
        {"white negative", ChadTag({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), 0},
        {"Z of the white negative", ChadTag({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), 0},
        {"an XYZ number", chadAsXyz, -2},
        {"empty", RawTag("sf32", {}), -2},
    };
    IccProfileLayout base = V4Profile(kSrgbPanel);
    RemoveTag(base, "chad");
    const Opened reference = Open(base);
    ASSERT_EQ(reference.errorType, 0);
    // Without 'chad' a v4 profile is a D50 panel (its estimate and warm
    // target as the profiles showed), which is what each case gives.
    const Xy xy = ChromaticityOf(reference.white);
    EXPECT_NEAR(xy.x, 0.3457, 1e-4);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IccProfileLayout layout = base;
        SetTag(layout, "chad", c.chad);
        const Opened o = Open(layout);
        EXPECT_EQ(o.errorType, c.errorType);
        if (c.errorType == 0) {
            EXPECT_EQ(o.source, 1);
            EXPECT_EQ(o.record, reference.record);
        } else {
            EXPECT_EQ(o.source, 2);
        }
        for (const Vec* v : {&o.red, &o.green, &o.blue, &o.white}) {
            for (double x : *v) EXPECT_TRUE(std::isfinite(x));
        }
    }
}

TEST_F(AdaptedWhite, WhiteWithinTwoUnitsOfTheIlluminantCountsAsTheIlluminant) {
    const Vec panelWhite = XyzOf(kSrgbPanel.white, 1.0);
    for (int units : {-3, -2, 2, 3}) {
        SCOPED_TRACE(units);
        IccProfileLayout layout = V4Profile(kSrgbPanel);
        std::array<int32_t, 3> white = kIlluminantRaw;
        white[units < 0 ? 0 : 2] += units;
        SetTag(layout, "wtpt", XyzTagRaw({white}));
        const Opened o = Open(layout);
        ASSERT_EQ(o.errorType, 0);
        IccProfileLayout noChad = layout;
        RemoveTag(noChad, "chad");
        if (std::abs(units) <= 2) {
            ExpectNearVec(o.white, panelWhite, 1e-4, "white from 'chad'");
        } else {
            EXPECT_EQ(o.record, Open(noChad).record);
        }
    }
}

TEST_F(AdaptedWhite, IdentityChadKeepsTheStoredValuesExactly) {
    IccProfileLayout layout = V4Profile(kSrgbPanel);
    SetTag(layout, "chad", ChadTag({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    const Opened o = Open(layout);
    ASSERT_EQ(o.errorType, 0);
    // A D50 panel: the stored values are its own, each exactly value / 65536.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.white[i], kIlluminantRaw[i] / 65536.0);
    const std::array<Vec, 3> colorants = Colorants(kSrgbPanel);
    const Vec stored = Mul(Bradford(XyzOf(kSrgbPanel.white, 1.0), kIlluminant), colorants[0]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.red[i], S15(stored[i]) / 65536.0);
}

}  // namespace
