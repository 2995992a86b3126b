// ramp --export-icc: the profile, read back with Little CMS, carries the ramp
// entry for entry in 'vcgt', and its colorants adapted back to its white give
// the context's colorimetry; check-profile reports its 'vcgt'.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>

#include "support/icc_writer.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

Vector Times(const Matrix& m, const Vector& v) {
    Vector out{};
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}

Matrix Inverse(const Matrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix inv{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return inv;
}

// Bradford from source to destination white, with the exact inverse of the
// cone matrix (the library uses its published seven-decimal table).
Vector Adapt(const Vector& value, const Vector& source, const Vector& destination) {
    const Matrix cone = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vector s = Times(cone, source), d = Times(cone, destination);
    Vector scaled = Times(cone, value);
    for (int i = 0; i < 3; ++i) scaled[i] *= d[i] / s[i];
    return Times(Inverse(cone), scaled);
}

double BigEndianFixed(const std::string& bytes, size_t at) {
    const uint32_t v = (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
                       (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    return static_cast<int32_t>(v) / 65536.0;
}

Vector Read(cmsHPROFILE h, cmsTagSignature sig) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, sig));
    if (xyz == nullptr) return {NAN, NAN, NAN};
    return {xyz->X, xyz->Y, xyz->Z};
}

Vector Of(const JsonValue& xyz) { return {xyz["X"].Number(), xyz["Y"].Number(), xyz["Z"].Number()}; }

std::string DisplayP3Profile(const TempFolder& dir) {
    // Display P3 colorants as such profiles store them (adapted to D50, red Z
    // just below zero) and a measured-looking white.
    ambrel_test::MakerProfileOptions p3;
    p3.red = {0.515121, 0.241196, -0.001053};
    p3.green = {0.291977, 0.692245, 0.041885};
    p3.blue = {0.157104, 0.066574, 0.784073};
    p3.white = {0.9481, 1.0, 1.0734};
    const std::string path = dir.At("p3-panel.icm");
    ambrel_test::WriteFile(path, ambrel_test::MakerProfileBytes(p3));
    return path;
}

TEST(CliExportIcc, TheProfileCarriesTheRampAndThePanelsColorimetry) {
    TempFolder dir;
    const std::string p3 = DisplayP3Profile(dir);
    const struct {
        std::vector<std::string> ramp;  // after "ramp"
        std::string path;
        const char* description;
    } cases[] = {
        {{"--strength", "0.75"}, "", "built-in sRGB defaults, warm 0.75"},
        {{"--strength", "1.3"}, p3, "p3-panel, cool 1.3"},
        {{"--boost-warm"}, p3, "p3-panel, warm, brightened 5 %"},
        {{"--preset", "mild"}, p3, "p3-panel, mild reading preset"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.At("export" + std::to_string(n++) + ".icc");
        std::vector<std::string> args = {"ramp"};
        if (!c.path.empty()) args.push_back(c.path);
        args.insert(args.end(), c.ramp.begin(), c.ramp.end());
        args.insert(args.end(), {"--export-icc", file, "--json"});
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << c.description << ": " << run.err;
        const JsonValue ramp = run.Json();
        EXPECT_EQ(ramp["exportIcc"]["description"].String(), c.description);
        const JsonValue shown = RunTool(c.path.empty() ? std::vector<std::string>{"show", "--json"}
                                                       : std::vector<std::string>{"show", c.path, "--json"})
                                    .Json();

        cmsContext ctx = cmsCreateContext(nullptr, nullptr);
        cmsHPROFILE h = cmsOpenProfileFromFileTHR(ctx, file.c_str(), "r");
        ASSERT_NE(h, nullptr) << c.description;
        EXPECT_EQ(cmsGetDeviceClass(h), cmsSigDisplayClass);
        EXPECT_EQ(cmsGetColorSpace(h), cmsSigRgbData);
        EXPECT_EQ(cmsGetHeaderCreator(h), ambrel_test::Sig("ambr"));
        EXPECT_NE(cmsGetHeaderManufacturer(h), ambrel_test::Sig("QALU"));
        char text[128] = "";
        cmsMLUgetASCII(static_cast<const cmsMLU*>(cmsReadTag(h, cmsSigProfileDescriptionTag)), "en",
                       "US", text, sizeof text);
        EXPECT_STREQ(text, c.description);

        const auto** vcgt = static_cast<const cmsToneCurve**>(cmsReadTag(h, cmsSigVcgtTag));
        ASSERT_NE(vcgt, nullptr);
        const char* planes[] = {"red", "green", "blue"};
        for (int p = 0; p < 3; ++p) {
            ASSERT_EQ(cmsGetToneCurveEstimatedTableEntries(vcgt[p]), 256u);
            const cmsUInt16Number* table = cmsGetToneCurveEstimatedTable(vcgt[p]);
            for (size_t i = 0; i < 256; ++i) {
                ASSERT_EQ(table[i], ramp["outputRamp"][planes[p]][i].Number())
                    << c.description << " " << planes[p] << "[" << i << "]";
            }
            const cmsTagSignature trc[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
            EXPECT_NEAR(cmsEstimateGamma(static_cast<const cmsToneCurve*>(cmsReadTag(h, trc[p])), 0.01),
                        2.2, 0.01);
        }

        // Adapted back from the header's D50 to 'wtpt', the colorants are the
        // context's; each stored number is rounded to 1/65536, and the
        // adaptation multiplies the error by at most about 2.
        const std::string bytes = ReadFileBytes(file);
        const Vector d50 = {BigEndianFixed(bytes, 68), BigEndianFixed(bytes, 72), BigEndianFixed(bytes, 76)};
        const Vector white = Read(h, cmsSigMediaWhitePointTag);
        const Vector expectedWhite = Of(shown["white"]["XYZ"]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(white[i], expectedWhite[i], 0.5 / 65536) << c.description;
        const struct {
            cmsTagSignature sig;
            const char* name;
        } colorants[] = {{cmsSigRedColorantTag, "red"}, {cmsSigGreenColorantTag, "green"},
                         {cmsSigBlueColorantTag, "blue"}};
        for (const auto& colorant : colorants) {
            const Vector back = Adapt(Read(h, colorant.sig), d50, white);
            const Vector expected = Of(shown[colorant.name]["XYZ"]);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(back[i], expected[i], 2.0 / 65536) << c.description << " " << colorant.name << i;
            }
        }
        cmsCloseProfile(h);
        cmsDeleteContext(ctx);

        // The library's own reader takes it, shows its 'vcgt', and leaves it
        // to the desktop: not a maker's profile.
        const ToolRun check = RunTool({"check-profile", file, "--library", "--json"});
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_NE(check.err.find("ambrel ramp --export-icc wrote it"), std::string::npos) << check.err;
        const JsonValue report = check.Json();
        EXPECT_LE(report["validation"]["status"].Number(), 1) << c.description;
        EXPECT_EQ(report["items"]["vcgt"]["gammaType"].Number(), 0);
        for (const char* plane : planes) {
            for (size_t i : {0, 1, 128, 254, 255}) {
                EXPECT_EQ(report["items"]["vcgt"]["table"][plane][i].Number(),
                          ramp["outputRamp"][plane][i].Number());
            }
        }
        EXPECT_EQ(report["load"]["result"].Number(), -3);
    }
}

TEST(CliExportIcc, AWidePanelShowsGainsAndAnUnwritableProfileFails) {
    TempFolder dir;
    const std::string p3 = DisplayP3Profile(dir);
    const ToolRun shown = RunTool({"show", p3, "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    for (const char* gains : {"warm", "cool"}) {
        for (const char* channel : {"red", "green", "blue"}) {
            const double g = shown.Json()["gains"][gains][channel].Number();
            EXPECT_GT(g, 0.0) << gains << " " << channel;
            EXPECT_LE(g, 1.0) << gains << " " << channel;
        }
    }
    const ToolRun run = RunTool({"ramp", p3, "--strength", "0.75", "--export-icc",
                                 dir.At("no/such/folder/p3.icc"), "--json"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot write the profile"), std::string::npos) << run.err;
    EXPECT_EQ(run.Json()["error"]["kind"].String(), "export");
}

}  // namespace
}  // namespace ambrel_cli_test
