// LoadPanelProfile on written profile files.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "profile/profile_loader.h"
#include "support/icc_writer.h"

using namespace ambrel;
using namespace ambrel_test;

namespace {

// A context filled with a marker pattern, so untouched fields show.
DisplayColorContext MarkedContext() {
    DisplayColorContext c;
    std::memset(&c, 0x5A, sizeof c);
    return c;
}

bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The stored value as the loader widens it: single-precision value / 65536.
double Stored(double v) { return static_cast<double>(static_cast<float>(S15(v)) / 65536.0f); }

XYZ StoredXYZ(const std::array<double, 3>& v) { return {Stored(v[0]), Stored(v[1]), Stored(v[2])}; }

// Linearised Bradford, written out here from its published tables.
XYZ Adapt(const XYZ& source, const XYZ& destination, const XYZ& v) {
    const double B[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    const double Bi[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                             {0.4323053, 0.5183603, 0.0492912},
                             {-0.0085287, 0.0400428, 0.9684867}};
    auto cone = [&](const XYZ& w, int r) { return B[r][0] * w.X + B[r][1] * w.Y + B[r][2] * w.Z; };
    double scaled[3];
    for (int r = 0; r < 3; ++r) {
        scaled[r] = (cone(destination, r) / cone(source, r)) * cone(v, r);
    }
    return {Bi[0][0] * scaled[0] + Bi[0][1] * scaled[1] + Bi[0][2] * scaled[2],
            Bi[1][0] * scaled[0] + Bi[1][1] * scaled[1] + Bi[1][2] * scaled[2],
            Bi[2][0] * scaled[0] + Bi[2][1] * scaled[1] + Bi[2][2] * scaled[2]};
}

void ExpectXYZ(const XYZ& actual, const XYZ& expected, double tolerance) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

void ExpectIdentityRamp(const ColorRamp& ramp) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp.plane[p][i], i << 8) << p << " " << i;
    }
}

class ProfileLoader : public ::testing::Test {
protected:
    int32_t Load(const IccBytes& bytes, DisplayColorContext& context) {
        const std::string path = dir.At("panel.icm");
        WriteFile(path, bytes);
        return LoadPanelProfile(path.c_str(), context);
    }
    TempFolder dir;
};

}  // namespace

TEST_F(ProfileLoader, MakerProfileFillsRampColorantsAndWhite) {
    MakerProfileOptions o;
    DisplayColorContext c = MarkedContext();
    const DisplayColorContext before = c;
    ASSERT_EQ(Load(MakerProfileBytes(o), c), 0);

    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(c.baseRamp.plane[p][i], VcgtPattern(p, i));
    }
    const XYZ d50{Stored(0.9642), 1.0, Stored(0.8249)};
    const XYZ white = StoredXYZ(o.white);
    ExpectXYZ(c.whiteXYZ, white, 0.0);
    ExpectXYZ(c.redXYZ, Adapt(d50, white, StoredXYZ(o.red)), 1e-12);
    ExpectXYZ(c.greenXYZ, Adapt(d50, white, StoredXYZ(o.green)), 1e-12);
    ExpectXYZ(c.blueXYZ, Adapt(d50, white, StoredXYZ(o.blue)), 1e-12);
    // Nothing else of the record changes.
    EXPECT_TRUE(SameBytes(&c, &before, offsetof(DisplayColorContext, redXYZ)));
    EXPECT_TRUE(SameBytes(c.reserved0, before.reserved0,
                          offsetof(DisplayColorContext, baseRamp) - offsetof(DisplayColorContext, reserved0)));
    EXPECT_TRUE(SameBytes(&c.outputRamp, &before.outputRamp,
                          sizeof c - offsetof(DisplayColorContext, outputRamp)));
}

TEST_F(ProfileLoader, OneByteVcgtIsScaledBy256) {
    MakerProfileOptions o;
    o.vcgt.entrySize = 1;
    DisplayColorContext c = MarkedContext();
    ASSERT_EQ(Load(MakerProfileBytes(o), c), 0);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(c.baseRamp.plane[p][i], VcgtPattern(p, i) & 0xFF00);
    }
}

TEST_F(ProfileLoader, WithoutUsableVcgtTheRampIsIdentity) {
    MakerProfileOptions absent;
    absent.withVcgt = false;
    DisplayColorContext c = MarkedContext();
    ASSERT_EQ(Load(MakerProfileBytes(absent), c), 0);
    ExpectIdentityRamp(c.baseRamp);

    // Another type under 'vcgt' validates with a warning and counts as absent.
    IccProfileLayout layout = MakerProfileLayout();
    layout.tags.at(FindEntry(layout, "vcgt")).data = RawTag("qqqq", IccBytes(1536, 0x11));
    DisplayColorContext other = MarkedContext();
    ASSERT_EQ(Load(WriteIcc(layout), other), 0);
    ExpectIdentityRamp(other.baseRamp);
}

TEST_F(ProfileLoader, WarningsAreAcceptedAndNonComplianceRefused) {
    MakerProfileOptions warned;
    warned.omit = {"cprt"};
    DisplayColorContext c = MarkedContext();
    EXPECT_EQ(Load(MakerProfileBytes(warned), c), 0);

    MakerProfileOptions formula;
    formula.vcgt.gammaType = 1;
    const IccBytes refusedCases[] = {
        MakerProfileBytes(formula),                                // NonCompliant
        [] { IccBytes b = MakerProfileBytes(); b.resize(100); return b; }(),  // CriticalError
    };
    for (const IccBytes& bytes : refusedCases) {
        DisplayColorContext r = MarkedContext();
        const DisplayColorContext before = r;
        EXPECT_EQ(Load(bytes, r), -2);
        EXPECT_TRUE(SameBytes(&r, &before, sizeof r));
    }

    DisplayColorContext missing = MarkedContext();
    EXPECT_EQ(LoadPanelProfile(dir.At("none.icm").c_str(), missing), -2);
}

TEST_F(ProfileLoader, EitherMakerFieldOtherThanQaluIsForeign) {
    const std::pair<const char*, const char*> cases[] = {
        {"QALV", "QALU"}, {"QALU", "lcms"}, {"ulaq", "ulaq"}, {"\0\0\0\0", "QALU"}};
    for (const auto& [manufacturer, creator] : cases) {
        SCOPED_TRACE(manufacturer);
        IccProfileLayout layout = MakerProfileLayout();
        layout.manufacturer = Sig(manufacturer);
        layout.creator = Sig(creator);
        DisplayColorContext c = MarkedContext();
        const DisplayColorContext before = c;
        EXPECT_EQ(Load(WriteIcc(layout), c), -3);
        EXPECT_TRUE(SameBytes(&c, &before, sizeof c));
    }
}

TEST_F(ProfileLoader, MissingColorantOrWhiteGivesMinusFourAfterTheRamp) {
    for (const char* sig : {"rXYZ", "gXYZ", "bXYZ", "wtpt"}) {
        for (bool otherType : {false, true}) {
            SCOPED_TRACE(std::string(sig) + (otherType ? " of another type" : " missing"));
            MakerProfileOptions o;
            if (!otherType) o.omit = {sig};
            IccProfileLayout layout = MakerProfileLayout(o);
            if (otherType) layout.tags.at(FindEntry(layout, sig)).data = RawTag("qqqq", IccBytes(12, 0));
            DisplayColorContext c = MarkedContext();
            const DisplayColorContext before = c;
            EXPECT_EQ(Load(WriteIcc(layout), c), -4);
            EXPECT_EQ(c.baseRamp.plane[1][7], VcgtPattern(1, 7));
            EXPECT_EQ(c.baseRamp.plane[2][255], VcgtPattern(2, 255));
            EXPECT_TRUE(SameBytes(&c.redXYZ, &before.redXYZ, 4 * sizeof(XYZ)));
        }
    }
}

TEST_F(ProfileLoader, IlluminantEqualToWhiteKeepsColorantsAsStored) {
    MakerProfileOptions o;
    o.white = {0.9642, 1.0, 0.8249};
    DisplayColorContext c = MarkedContext();
    ASSERT_EQ(Load(MakerProfileBytes(o), c), 0);
    // The inverse table's seven decimals leave the matrix 1e-7 off identity.
    ExpectXYZ(c.redXYZ, StoredXYZ(o.red), 1e-7);
    ExpectXYZ(c.greenXYZ, StoredXYZ(o.green), 1e-7);
    ExpectXYZ(c.blueXYZ, StoredXYZ(o.blue), 1e-7);
    ExpectXYZ(c.whiteXYZ, StoredXYZ(o.white), 0.0);
}

// The out-value and PanelWhiteSourceOf tell the same; the tool names the
// white by the latter.
TEST_F(ProfileLoader, WhiteSourceSaysWhetherChadGaveTheWhite) {
    const std::vector<double> chadD65 = {1.0478, 0.0229, -0.0501, 0.0295, 0.9905,
                                         -0.0171, -0.0092, 0.0150, 0.7521};
    IccProfileLayout v4 = MakerProfileLayout();
    v4.version = 0x04300000;
    v4.tags[FindEntry(v4, "wtpt")].data = XyzTagRaw({v4.illuminant});
    IccTagEntry chad;
    chad.signature = Sig("chad");
    chad.data = Sf32Tag(chadD65);
    v4.tags.push_back(chad);
    IccProfileLayout v2 = MakerProfileLayout();
    v2.tags.push_back(chad);

    const struct {
        const char* name;
        IccProfileLayout layout;
        PanelWhiteSource source;
    } cases[] = {
        {"D50 'wtpt' and 'chad'", v4, PanelWhiteSource::kAdaptationTag},
        {"measured 'wtpt' and 'chad'", v2, PanelWhiteSource::kMediaWhite},
        {"measured 'wtpt' only", MakerProfileLayout(), PanelWhiteSource::kMediaWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.At("p.icm");
        WriteFile(path, WriteIcc(c.layout));
        CIccProfile* opened = nullptr;
        ASSERT_EQ(OpenPanelProfile(path.c_str(), &opened), 0);
        std::unique_ptr<CIccProfile> profile(opened);
        EXPECT_EQ(PanelWhiteSourceOf(*profile), c.source);
        DisplayColorContext context = MarkedContext();
        PanelWhiteSource used = c.source == PanelWhiteSource::kMediaWhite
                                    ? PanelWhiteSource::kAdaptationTag
                                    : PanelWhiteSource::kMediaWhite;
        ASSERT_EQ(ExtractPanelColorants(*profile, context, &used), 0);
        EXPECT_EQ(used, c.source);
    }
}

TEST_F(ProfileLoader, OpenPanelProfileHandsOverOnlyAcceptedProfiles) {
    const std::string path = dir.At("p.icm");
    CIccProfile* profile = reinterpret_cast<CIccProfile*>(0x1);
    WriteFile(path, MakerProfileBytes());
    ASSERT_EQ(OpenPanelProfile(path.c_str(), &profile), 0);
    ASSERT_NE(profile, nullptr);
    delete profile;

    MakerProfileOptions formula;
    formula.vcgt.gammaType = 1;
    WriteFile(path, MakerProfileBytes(formula));
    EXPECT_EQ(OpenPanelProfile(path.c_str(), &profile), -2);
    EXPECT_EQ(profile, nullptr);
}

// Counts the library's opens of one path; every other open passes straight on.
namespace {
std::atomic<int> watchedOpens{0};
std::atomic<const char*> watchedPath{nullptr};
}  // namespace

// _fsopen opens by open(2) (without waiting, then as a stream); the C
// library's own fopen opens through an internal call that never reaches here.
extern "C" int open(const char* path, int flags, ...) {
    using Open = int (*)(const char*, int, ...);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    const char* watched = watchedPath.load();
    if (watched != nullptr && std::strcmp(path, watched) == 0) ++watchedOpens;
    return next(path, flags, mode);
}

TEST_F(ProfileLoader, RefusedProfilesAreReadFourTimesAcceptedOnesOnce) {
    const std::string path = dir.At("p.icm");
    MakerProfileOptions formula;
    formula.vcgt.gammaType = 1;
    const struct {
        IccBytes bytes;
        int32_t code;
        int opens;
    } cases[] = {{MakerProfileBytes(), 0, 1}, {MakerProfileBytes(formula), -2, 4}};
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        DisplayColorContext context = MarkedContext();
        watchedOpens = 0;
        watchedPath = path.c_str();
        EXPECT_EQ(LoadPanelProfile(path.c_str(), context), c.code);
        watchedPath = nullptr;
        EXPECT_EQ(watchedOpens.load(), c.opens);
    }
}
