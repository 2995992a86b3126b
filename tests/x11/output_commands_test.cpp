// ambrel outputs, set and reset on the suite's Xorg with two lit outputs:
// DUMMY0 (primary) characterised by the root window's _ICC_PROFILE, DUMMY1 by
// its own, both written here from other makers than the library's with
// their own 'vcgt'. What reaches each CRTC is read back with the test's own
// RandR calls and compared with the ramp the tests work out themselves
// (reference_ramp.h): their own loci, their own 3 x 3 solve on the panel's
// primaries, their own interpolation.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>

#include "support/x11/x11_fixture.h"
#include "support/x11/reference_ramp.h"
#include "x11/silent_display.h"
#include "support/tool_runner.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

// A version 2 display profile as profiling tools write one: colorants
// adapted to D50, the measured white in 'wtpt', the panel's 'vcgt'.
std::string ProfileBytes(const Panel& p, const char* maker, const char* creator) {
    MakerProfileOptions o;
    const StoredColorants s = Stored(p);
    o.red = s.red;
    o.green = s.green;
    o.blue = s.blue;
    o.white = s.white;
    o.withVcgt = p.vcgt;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) o.vcgt.entries.push_back(Calibration(p, c, i));
    }
    IccProfileLayout layout = MakerProfileLayout(o);
    layout.manufacturer = Sig(maker);
    layout.creator = Sig(creator);
    const IccBytes bytes = WriteIcc(layout);
    return std::string(bytes.begin(), bytes.end());
}

// A laptop panel near sRGB with a slightly blue white, measured.
const Panel kLaptop = {"laptop", {0.6391, 0.3364}, {0.3102, 0.6053}, {0.1530, 0.0632},
                       {0.3111, 0.3262}, true, {1.06, 1.0, 0.94}, {1.0, 0.985, 0.962}};
// A Display P3 monitor, D65 white, with its own calibration.
const Panel kP3 = {"p3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}, true,
                   {0.97, 1.03, 1.0}, {0.991, 1.0, 0.978}};
// A Rec. 2020 wide-gamut panel with a warm white, no 'vcgt'.
const Panel kWide = {"wide", {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3221, 0.3318}, false};
// Display P3 without a 'vcgt', for the white the ramp produces.
const Panel kP3Plain = {"p3 plain", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060},
                        {0.3127, 0.3290}, false};

// Rounding: the 16-bit entries, and double arithmetic done in another order.
constexpr int kRampTolerance = 1;

class OutputCommands : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        std::string why;
        crtc1 = x->LightOutput("DUMMY1", &why);
        ASSERT_NE(crtc1, 0u) << why;
        ASSERT_NE(x->GammaOutput(&crtc0, nullptr), 0u);
        dummy1 = x->OutputNamed("DUMMY1");
        x->SetRootIccProfile(ProfileBytes(kLaptop, "LGD ", "argl"));
        x->SetOutputIccProfile(dummy1, ProfileBytes(kP3, "EIZO", "lcms"));
        size0 = XRRGetCrtcGammaSize(x->display(), crtc0);
        size1 = XRRGetCrtcGammaSize(x->display(), crtc1);
    }
    void TearDown() override {
        if (x == nullptr) return;
        x->SetOutputIccProfile(dummy1, "");
        x->DarkenOutput("DUMMY1");
        x->SetRootIccProfile("");
    }
    void Mark() const {
        x->WriteGamma(crtc0, x->Marker(crtc0));
        x->WriteGamma(crtc1, x->Marker(crtc1));
    }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc0 = 0, crtc1 = 0;
    RROutput dummy1 = 0;
    int size0 = 0, size1 = 0;
    TempFolder files;
};

TEST_F(OutputCommands, OutputsNamesEachLitOutputAndWhereItsProfileComesFrom) {
    const cli::ToolRun run = cli::RunTool({"outputs", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const cli::JsonValue doc = run.Json();
    EXPECT_TRUE(doc["error"].IsNull());
    ASSERT_EQ(doc["outputs"].items.size(), 2u);
    const cli::JsonValue& d0 = doc["outputs"][0];
    const cli::JsonValue& d1 = doc["outputs"][1];
    EXPECT_EQ(d0["name"].String(), "DUMMY0");
    EXPECT_EQ(d0["crtc"].Number(), double(crtc0));
    EXPECT_EQ(d0["gammaSize"].Number(), size0);
    EXPECT_TRUE(d0["primary"].Bool());
    EXPECT_EQ(d0["profile"]["source"].String(), "root-window");
    EXPECT_TRUE(d0["profile"]["path"].IsNull());
    EXPECT_NEAR(d0["white"]["x"].Number(), kLaptop.white[0], 1e-4);
    EXPECT_NEAR(d0["white"]["y"].Number(), kLaptop.white[1], 1e-4);
    EXPECT_EQ(d1["name"].String(), "DUMMY1");
    EXPECT_EQ(d1["crtc"].Number(), double(crtc1));
    EXPECT_FALSE(d1["primary"].Bool());
    EXPECT_EQ(d1["profile"]["source"].String(), "output-property");
    EXPECT_NEAR(d1["white"]["x"].Number(), 0.3127, 1e-4);
    EXPECT_NEAR(d1["white"]["cct"].Number(), 6504, 3);

    // An option comes first; without any profile, the built-in defaults.
    const std::string wide = files.At("wide panel.icm");
    cli::WriteFileBytes(wide, ProfileBytes(kWide, "SAMS", "argl"));
    x->SetRootIccProfile("");
    const cli::JsonValue opt = cli::RunTool({"outputs", "--profile", "DUMMY1=" + wide, "--json"}).Json();
    EXPECT_EQ(opt["outputs"][0]["profile"]["source"].String(), "defaults");
    EXPECT_NEAR(opt["outputs"][0]["white"]["cct"].Number(), 6502, 0.5);
    EXPECT_EQ(opt["outputs"][1]["profile"]["source"].String(), "option");
    EXPECT_EQ(opt["outputs"][1]["profile"]["path"].String(), wide);
    EXPECT_NEAR(opt["outputs"][1]["white"]["x"].Number(), kWide.white[0], 1e-4);

    const cli::ToolRun text = cli::RunTool({"outputs"});
    EXPECT_NE(text.out.find("DUMMY1 (CRTC " + std::to_string(crtc1)), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("profile: DUMMY1's _ICC_PROFILE, its 'vcgt' the calibration"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("profile: the built-in sRGB defaults"), std::string::npos) << text.out;
}

// A profile the reader refuses, or one without a colorant, is named with the
// reason; the defaults stand in for it and the command still succeeds.
TEST_F(OutputCommands, ARefusedProfileIsNamedAndTheDefaultsStandIn) {
    MakerProfileOptions noBlue;
    noBlue.omit = {"bXYZ"};
    IccProfileLayout layout = MakerProfileLayout(noBlue);
    layout.manufacturer = Sig("EIZO");
    const IccBytes missing = WriteIcc(layout);
    x->SetOutputIccProfile(dummy1, std::string(missing.begin(), missing.end()));
    x->SetRootIccProfile("not a profile at all");
    Mark();
    const cli::ToolRun run = cli::RunTool({"set", "5000", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const cli::JsonValue doc = run.Json();
    for (size_t i = 0; i < 2; ++i) {
        const cli::JsonValue& profile = doc["outputs"][i]["profile"];
        EXPECT_EQ(profile["source"].String(), "defaults");
        EXPECT_EQ(profile["refused"]["source"].String(), i == 0 ? "root-window" : "output-property");
    }
    EXPECT_NE(doc["outputs"][0]["profile"]["refused"]["reason"].String().find("the reader refuses it"),
              std::string::npos);
    EXPECT_NE(doc["outputs"][1]["profile"]["refused"]["reason"].String().find("'bXYZ'"),
              std::string::npos);
    EXPECT_NE(doc["outputs"][1]["notes"][0].String().find("the built-in sRGB defaults stand in"),
              std::string::npos);
    const Gamma want = ExpectedRamp(kSrgb, DefaultGains(5000), 1.0, size1);
    EXPECT_LE(Farthest(x->ReadGamma(crtc1), want), kRampTolerance);
}

TEST_F(OutputCommands, SetPutsOnEachCrtcTheRampOfItsOwnPanel) {
    // Each locus, the blend between them, and D65 itself.
    for (int kelvin : {1900, 2700, 3400, 4000, 4500, 5000, 6504, 9300}) {
        SCOPED_TRACE(kelvin);
        Mark();
        const cli::ToolRun run = cli::RunTool({"set", std::to_string(kelvin) + "K", "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const cli::JsonValue doc = run.Json();
        EXPECT_TRUE(doc["error"].IsNull());
        EXPECT_TRUE(doc["outputs"][0]["written"].Bool());
        EXPECT_TRUE(doc["outputs"][1]["written"].Bool());
        EXPECT_LE(Farthest(x->ReadGamma(crtc0), ExpectedRamp(kLaptop, Gains(kLaptop, kelvin), 1, size0)),
                  kRampTolerance);
        EXPECT_LE(Farthest(x->ReadGamma(crtc1), ExpectedRamp(kP3, Gains(kP3, kelvin), 1, size1)),
                  kRampTolerance);
        const Vec3 gains = Gains(kP3, kelvin);
        EXPECT_NEAR(doc["outputs"][1]["gains"]["red"].Number(), gains[0], 1e-4);
        EXPECT_NEAR(doc["outputs"][1]["gains"]["blue"].Number(), gains[2], 1e-4);
    }
    // D65 on a D65 panel: gains within 5e-4 of 1, used as solved.
    const cli::JsonValue d65 = cli::RunTool({"set", "6504", "--output", "DUMMY1", "--json"}).Json();
    for (const char* c : {"red", "green", "blue"}) {
        EXPECT_NEAR(d65["outputs"][0]["gains"][c].Number(), 1.0, 5e-4) << c;
    }
}

// A white outside the primaries moves toward the panel's own; a target
// cooler than the panel's white is said to make the screen bluer.
TEST_F(OutputCommands, SetSaysWhereTheWhiteMovedAndWhenTheScreenGetsBluer) {
    const cli::JsonValue warm = cli::RunTool({"set", "1667", "--output", "DUMMY0", "--json"}).Json();
    const cli::JsonValue& target = warm["outputs"][0]["target"];
    EXPECT_TRUE(target["movedIntoTriangle"].Bool());
    EXPECT_EQ(target["requestedKelvin"].Number(), 1667);
    const int reached = int(target["kelvin"].Number());
    EXPECT_GT(reached, 1667);
    EXPECT_LT(reached, 2000);
    EXPECT_LE(Farthest(x->ReadGamma(crtc0), ExpectedRamp(kLaptop, Gains(kLaptop, reached), 1, size0)),
              kRampTolerance);
    EXPECT_NE(warm["outputs"][0]["notes"][0].String().find(
                  "the white of 1667 K lies outside the output's primaries; " +
                  std::to_string(reached) + " K is the nearest inside"),
              std::string::npos);

    const cli::ToolRun cool = cli::RunTool({"set", "9300"});
    ASSERT_EQ(cool.exitCode, 0) << cool.err;
    const int panel = int(cli::RunTool({"outputs", "--json"}).Json()["outputs"][0]["white"]["cct"].Number());
    EXPECT_NE(cool.out.find("note: 9300 K is cooler than this panel's white, " + std::to_string(panel) +
                            " K: the screen gets bluer"),
              std::string::npos)
        << cool.out;
    EXPECT_EQ(cli::RunTool({"set", "4500"}).out.find("cooler"), std::string::npos);
}

TEST_F(OutputCommands, OutputOptionsChangeTheNamedOutputsOnly) {
    Mark();
    const Gamma marker0 = x->ReadGamma(crtc0);
    const cli::ToolRun run = cli::RunTool({"set", "3400", "--output", "DUMMY1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(x->ReadGamma(crtc0), marker0);
    EXPECT_LE(Farthest(x->ReadGamma(crtc1), ExpectedRamp(kP3, Gains(kP3, 3400), 1, size1)),
              kRampTolerance);
    EXPECT_NE(run.out.find("DUMMY1 (CRTC"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("DUMMY0"), std::string::npos) << run.out;

    Mark();
    ASSERT_EQ(cli::RunTool({"set", "3400", "--output", "DUMMY0", "--output", "DUMMY1"}).exitCode, 0);
    EXPECT_NE(x->ReadGamma(crtc0), marker0);
    EXPECT_NE(x->ReadGamma(crtc1), x->Marker(crtc1));
}

TEST_F(OutputCommands, AProfileOptionOverridesTheProperties) {
    const std::string wide = files.At("wide.icc");
    cli::WriteFileBytes(wide, ProfileBytes(kWide, "SAMS", "argl"));
    Mark();
    const cli::ToolRun run = cli::RunTool({"set", "4200", "--profile", "DUMMY1=" + wide, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Json()["outputs"][1]["profile"]["source"].String(), "option");
    EXPECT_LE(Farthest(x->ReadGamma(crtc1), ExpectedRamp(kWide, Gains(kWide, 4200), 1, size1)),
              kRampTolerance);
    EXPECT_LE(Farthest(x->ReadGamma(crtc0), ExpectedRamp(kLaptop, Gains(kLaptop, 4200), 1, size0)),
              kRampTolerance);
}

TEST_F(OutputCommands, BrightnessScalesTheRamp) {
    for (double b : {0.1, 0.55, 1.0}) {
        SCOPED_TRACE(b);
        Mark();
        char text[16];
        std::snprintf(text, sizeof text, "%g", b);
        ASSERT_EQ(cli::RunTool({"set", "5600", "--brightness", text}).exitCode, 0);
        EXPECT_LE(Farthest(x->ReadGamma(crtc0), ExpectedRamp(kLaptop, Gains(kLaptop, 5600), b, size0)),
                  kRampTolerance);
        EXPECT_LE(Farthest(x->ReadGamma(crtc1), ExpectedRamp(kP3, Gains(kP3, 5600), b, size1)),
                  kRampTolerance);
    }
}

TEST_F(OutputCommands, ResetGivesEachOutputItsOwnCalibrationBack) {
    ASSERT_EQ(cli::RunTool({"set", "2900"}).exitCode, 0);
    const cli::ToolRun one = cli::RunTool({"reset", "--output", "DUMMY1"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(x->ReadGamma(crtc1), CalibrationOf(kP3, size1));
    EXPECT_LE(Farthest(x->ReadGamma(crtc0), ExpectedRamp(kLaptop, Gains(kLaptop, 2900), 1, size0)),
              kRampTolerance);

    const cli::ToolRun all = cli::RunTool({"reset", "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.Json()["outputs"][0]["calibration"].String(), "vcgt");
    EXPECT_EQ(x->ReadGamma(crtc0), CalibrationOf(kLaptop, size0));
    EXPECT_EQ(x->ReadGamma(crtc1), CalibrationOf(kP3, size1));

    // Without a profile the calibration is the identity ramp.
    x->SetRootIccProfile("");
    Mark();
    ASSERT_EQ(cli::RunTool({"reset", "--output", "DUMMY0"}).exitCode, 0);
    EXPECT_EQ(x->ReadGamma(crtc0), CalibrationOf(kSrgb, size0));
}

// Nothing reaches any CRTC when the command fails before writing.
TEST_F(OutputCommands, FailuresBeforeWritingLeaveEveryCrtcAlone) {
    const std::string good = files.At("good.icc");
    cli::WriteFileBytes(good, ProfileBytes(kWide, "SAMS", "argl"));
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"set", "3400", "--output", "HDMI-9"},
         "--output names no lit output 'HDMI-9' on X display " + server->name() +
             " (lit: DUMMY0, DUMMY1)"},
        {{"reset", "--output", "DUMMY0", "--output", "DUMMY2", "--json"},
         "no lit output 'DUMMY2'"},
        {{"set", "3400", "--profile", "DUMMY7=" + good, "--json"},
         "--profile names no lit output 'DUMMY7'"},
        {{"set", "3400", "--profile", "DUMMY1=" + files.At("none.icc")},
         "the profile for DUMMY1 cannot be read"},
        {{"outputs", "--profile", "HDMI-1=" + good}, "no lit output 'HDMI-1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Mark();
        const cli::ToolRun run = cli::RunTool(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        if (c.args.back() == "--json") {
            EXPECT_NE(run.Json()["error"]["message"].String().find(c.reason), std::string::npos);
        } else {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(x->ReadGamma(crtc0), x->Marker(crtc0));
        EXPECT_EQ(x->ReadGamma(crtc1), x->Marker(crtc1));
    }
    // A display where nothing listens, above the numbers the suites' servers take.
    const std::string absent = ":" + std::to_string(UnusedDisplayNumber(300));
    setenv("DISPLAY", absent.c_str(), 1);
    const cli::ToolRun nobody = cli::RunTool({"set", "3400", "--json"});
    EXPECT_EQ(nobody.exitCode, 1);
    ASSERT_EQ(nobody.ErrLines().size(), 1u) << nobody.err;
    EXPECT_NE(nobody.err.find("no X display"), std::string::npos) << nobody.err;
    EXPECT_NE(nobody.err.find(absent), std::string::npos) << nobody.err;
    EXPECT_FALSE(nobody.Json()["error"].IsNull());

    // A display that takes the connection and never answers: one line
    // within the deadline, and the real screen untouched.
    SilentDisplay silent;
    std::string why;
    ASSERT_TRUE(silent.Listen(SilentKind::kSocketFile, &why)) << why;
    setenv("DISPLAY", silent.name().c_str(), 1);
    Mark();
    const auto start = std::chrono::steady_clock::now();
    const cli::ToolRun silence = cli::RunTool({"set", "3400"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(silence.exitCode, 1);
    ASSERT_EQ(silence.ErrLines().size(), 1u) << silence.err;
    EXPECT_NE(silence.err.find("ambrel set: no X display: the display did not answer (X display " +
                               silent.name() + ")"),
              std::string::npos)
        << silence.err;
    EXPECT_EQ(x->ReadGamma(crtc0), x->Marker(crtc0));
}

// On a Display P3 panel the white that the written ramp produces (each
// channel's light (entry / top)^2.2 of its primary) lies on the target;
// the sRGB primaries' gains, which a fixed table amounts to, miss it.
TEST_F(OutputCommands, OnADisplayP3PanelTheWrittenRampMakesTheTargetWhite) {
    const std::string p3 = files.At("p3.icc");
    cli::WriteFileBytes(p3, ProfileBytes(kP3Plain, "APPL", "appl"));
    const Mat3 primaries = ProfilePrimaries(kP3Plain);
    for (int kelvin : {2700, 3400, 4500, 5500}) {
        SCOPED_TRACE(kelvin);
        ASSERT_EQ(cli::RunTool({"set", std::to_string(kelvin), "--output", "DUMMY1", "--profile",
                                "DUMMY1=" + p3}).exitCode, 0);
        const Gamma g = x->ReadGamma(crtc1);
        Vec3 light{};
        for (int c = 0; c < 3; ++c) light[c] = std::pow(g.plane[c].back() / 65280.0, 2.2);
        const Vec3 white = Mul(primaries, light);
        const auto t = TargetWhite(kelvin);
        EXPECT_LT(UvPrimeDistance(white, FromXy(t[0], t[1])), 0.0005);

        const Vec3 srgb = DefaultGains(kelvin);
        Vec3 fixed{};
        for (int c = 0; c < 3; ++c) fixed[c] = std::pow(srgb[c], 2.2);
        if (kelvin == 3400) {
            EXPECT_GT(UvPrimeDistance(Mul(primaries, fixed), FromXy(t[0], t[1])), 0.005);
        }
    }
}

}  // namespace
