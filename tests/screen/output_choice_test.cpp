// The one selection and characterisation that outputs, set, reset and run
// share, over screens as plain data: which outputs each command gets and
// where each one's characterisation comes from, in the one source order
// (a given file, what the colord route kept, the output's _ICC_PROFILE, the
// root window's for the primary, the defaults). Each profile's white is
// told apart by its 'wtpt', worked out here as x = X / (X + Y + Z).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/output_choice.h"
#include "support/icc_writer.h"

namespace {

using ambrel_tool::ChooseOutputs;
using ambrel_tool::ChosenOutput;
using ambrel_tool::KeptProfile;
using ambrel_tool::OutputRequest;
using ambrel_tool::ProfileOption;
using ambrel_tool::ProfileSource;
using ambrel_tool::Screen;
using ambrel_tool::ScreenOutput;
using ambrel_tool::SelectionEntries;

using White = std::array<double, 3>;
const White kD65 = {0.9505, 1.0, 1.089};
const White kD50 = {0.9642, 1.0, 0.8249};
const White kIlluminantC = {0.9807, 1.0, 1.1822};
const White kWarm = {1.0985, 1.0, 0.3558};  // about 2850 K, illuminant A

std::vector<uint8_t> ProfileWithWhite(const White& white, const char* creator = "QALU") {
    ambrel_test::MakerProfileOptions options;
    options.white = white;
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.creator = ambrel_test::Sig(creator);
    return ambrel_test::WriteIcc(layout);
}

double WhiteX(const White& w) { return w[0] / (w[0] + w[1] + w[2]); }

ScreenOutput Output(const std::string& name, uint64_t crtc, bool primary = false,
                    std::vector<uint8_t> profile = {}) {
    ScreenOutput o;
    o.name = name;
    o.crtc = crtc;
    o.gammaSize = 1024;
    o.primary = primary;
    o.iccProfile = std::move(profile);
    return o;
}

struct Expected {
    std::string name;
    ProfileSource source;
    double whiteX;             // 0: the defaults' D65
    std::string originHas;     // a part of the words said for it
    std::string refusalHas;    // empty: nothing refused
};

struct ScreenCase {
    std::string what;
    Screen screen;
    OutputRequest request;
    std::vector<Expected> each;  // one entry for each CRTC, in order
};

std::vector<ScreenCase> Cases() {
    const std::vector<uint8_t> ours = ProfileWithWhite(kD50, "ambr");  // a reading profile ambrel wrote
    std::vector<ScreenCase> cases;
    {
        ScreenCase c{"nothing anywhere: the defaults", {}, {}, {}};
        c.screen.outputs = {Output("DUMMY0", 62, true)};
        c.each = {{"DUMMY0", ProfileSource::kDefaults, WhiteX(kD65), "built-in sRGB defaults", ""}};
        cases.push_back(c);
    }
    {
        ScreenCase c{"the output's property, the root's for the primary only", {}, {}, {}};
        c.screen.outputs = {Output("DP-1", 70, false, ProfileWithWhite(kD50)), Output("eDP-1", 71, true),
                            Output("HDMI-1", 72)};
        c.screen.rootProfile = ProfileWithWhite(kIlluminantC);
        c.each = {{"DP-1", ProfileSource::kOutputProperty, WhiteX(kD50), "DP-1's _ICC_PROFILE", ""},
                  {"eDP-1", ProfileSource::kRootWindow, WhiteX(kIlluminantC), "root window", ""},
                  {"HDMI-1", ProfileSource::kDefaults, WhiteX(kD65), "defaults", ""}};
        cases.push_back(c);
    }
    {
        ScreenCase c{"a given file before the property; names asked", {}, {}, {}};
        c.screen.outputs = {Output("DP-1", 70, true, ProfileWithWhite(kD50)), Output("HDMI-1", 72)};
        c.request.names = {"DP-1"};
        c.request.profiles = {ProfileOption{"DP-1", "/home/u/panel.icc", ProfileWithWhite(kIlluminantC)}};
        c.each = {{"DP-1", ProfileSource::kOption, WhiteX(kIlluminantC), "'/home/u/panel.icc'", ""}};
        cases.push_back(c);
    }
    {
        // After a set through colord the desktop shows our reading profile on
        // the root window: what the first set kept characterises instead.
        ScreenCase c{"a kept colord state before our profile on the root window", {}, {}, {}};
        c.screen.outputs = {Output("DUMMY0", 62, true)};
        c.screen.rootProfile = ours;
        c.request.kept = {KeptProfile{"DUMMY0", ProfileSource::kRootWindow, "/state/colord-DUMMY0.icc",
                                      ProfileWithWhite(kWarm)}};
        c.each = {{"DUMMY0", ProfileSource::kRootWindow, WhiteX(kWarm), "as it was before the first set", ""}};
        cases.push_back(c);
    }
    {
        ScreenCase c{"a kept user's file; a given file wins over it", {}, {}, {}};
        c.screen.outputs = {Output("DP-1", 70, true, ours), Output("HDMI-1", 72, false, ours)};
        c.request.kept = {KeptProfile{"DP-1", ProfileSource::kOption, "/home/u/p3.icc", ProfileWithWhite(kWarm)},
                          KeptProfile{"HDMI-1", ProfileSource::kOption, "/home/u/p3.icc", ProfileWithWhite(kWarm)}};
        c.request.profiles = {ProfileOption{"HDMI-1", "/home/u/tv.icc", ProfileWithWhite(kIlluminantC)}};
        c.each = {{"DP-1", ProfileSource::kOption, WhiteX(kWarm), "'/home/u/p3.icc'", ""},
                  {"HDMI-1", ProfileSource::kOption, WhiteX(kIlluminantC), "'/home/u/tv.icc'", ""}};
        cases.push_back(c);
    }
    {
        ScreenCase c{"kept defaults: our profile in the property does not characterise", {}, {}, {}};
        c.screen.outputs = {Output("DUMMY0", 62, true, ours)};
        c.request.kept = {KeptProfile{"DUMMY0", ProfileSource::kDefaults, "", {}}};
        c.each = {{"DUMMY0", ProfileSource::kDefaults, WhiteX(kD65), "defaults", ""}};
        cases.push_back(c);
    }
    {
        ScreenCase c{"our own profile without a state: refused, on the property and the root window", {}, {}, {}};
        c.screen.outputs = {Output("DP-1", 70, false, ours), Output("eDP-1", 71, true)};
        c.screen.rootProfile = ours;
        c.each = {{"DP-1", ProfileSource::kDefaults, WhiteX(kD65), "defaults", "reading profile ambrel wrote"},
                  {"eDP-1", ProfileSource::kDefaults, WhiteX(kD65), "defaults", "reading profile ambrel wrote"}};
        cases.push_back(c);
    }
    {
        // Clones on one CRTC: one entry, under the primary's characterisation.
        ScreenCase c{"clones: the CRTC takes the primary's", {}, {}, {}};
        c.screen.outputs = {Output("HDMI-1", 70, false, ProfileWithWhite(kD50)), Output("eDP-1", 70, true),
                            Output("DP-2", 72)};
        c.screen.rootProfile = ProfileWithWhite(kIlluminantC);
        c.each = {{"eDP-1", ProfileSource::kRootWindow, WhiteX(kIlluminantC), "root window", ""},
                  {"DP-2", ProfileSource::kDefaults, WhiteX(kD65), "defaults", ""}};
        cases.push_back(c);
    }
    return cases;
}

TEST(OutputChoice, EachScreenGivesSetAndRunTheSameOutputsCharacterisedInTheOneOrder) {
    for (const ScreenCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<ChosenOutput> chosen = ChooseOutputs(c.screen, c.request, SelectionEntries::kEachCrtc);
        ASSERT_EQ(chosen.size(), c.each.size());
        for (size_t i = 0; i < chosen.size(); ++i) {
            const auto& got = chosen[i].characterisation;
            const Expected& want = c.each[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(chosen[i].output.name, want.name);
            EXPECT_EQ(got.source, want.source);
            EXPECT_NEAR(got.whiteXy.x, want.whiteX, 2e-4);
            EXPECT_NE(got.origin.find(want.originHas), std::string::npos) << got.origin;
            if (want.refusalHas.empty()) {
                EXPECT_EQ(got.refusal, "");
            } else {
                EXPECT_NE(got.refusal.find(want.refusalHas), std::string::npos) << got.refusal;
            }
        }
    }
}

// outputs lists every output, set and run each CRTC once: the same
// characterisations either way.
TEST(OutputChoice, ListingEachOutputCharacterisesAsWritingEachCrtcDoes) {
    for (const ScreenCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const auto crtcs = ChooseOutputs(c.screen, c.request, SelectionEntries::kEachCrtc);
        const auto listed = ChooseOutputs(c.screen, c.request, SelectionEntries::kEachOutput);
        for (const ChosenOutput& entry : crtcs) {
            bool found = false;
            for (const ChosenOutput& l : listed) {
                if (l.output.name != entry.output.name) continue;
                found = true;
                EXPECT_TRUE(ambrel_tool::SameCharacterisation(l.characterisation, entry.characterisation));
                EXPECT_EQ(l.crtcCharacterisedBy, entry.output.name);
            }
            EXPECT_TRUE(found) << entry.output.name;
        }
    }
}

// The estimate of each white comes without a line on standard output.
TEST(OutputChoice, TheWhitesEstimateIsSilentAndSaysWhenItIsHeld) {
    Screen screen;
    // A bluish white beyond the estimate's 13000 K beside the warm one.
    screen.outputs = {Output("DUMMY0", 62, true, ProfileWithWhite(kWarm)),
                      Output("DUMMY1", 63, false, ProfileWithWhite({0.80, 1.0, 1.75}))};
    testing::internal::CaptureStdout();
    const auto chosen = ChooseOutputs(screen, {}, SelectionEntries::kEachCrtc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen[0].characterisation.whiteKelvin, 2856, 60);
    EXPECT_FALSE(chosen[0].characterisation.whiteKelvinHeld);
    EXPECT_EQ(chosen[1].characterisation.source, ProfileSource::kOutputProperty) << chosen[1].characterisation.refusal;
    EXPECT_EQ(chosen[1].characterisation.whiteKelvin, 13000);
    EXPECT_TRUE(chosen[1].characterisation.whiteKelvinHeld);
}

}  // namespace
