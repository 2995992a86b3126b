// The built tool as a person runs it in a GNOME on Wayland session (DISPLAY
// unset, WAYLAND_DISPLAY the compositor's): outputs, set, reset and run on
// mutter's monitor DP-1 through colord, read back from the CRTC through
// mutter and compared with ramps the test computes itself.
#include <systemd/sd-bus.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "compositor/mutter_display_config.h"
#include "gnome_wayland/gnome_wayland_fixture.h"
#include "route/colord_client.h"
#include "support/desktop/private_bus.h"
#include "support/icc_writer.h"
#include "support/running_tool.h"
#include "support/tool_runner.h"
#include "support/x11/reference_ramp.h"

namespace ambrel_gnome_wayland_test {
namespace {

using ambrel_cli_test::RunTool;
using ambrel_cli_test::ToolRun;
using ambrel_platform::ColordClient;
using ambrel_platform::ColordLookup;
using ambrel_platform::DisplayIdentity;
using ambrel_x11_test::DefaultGains;
using ambrel_x11_test::ExpectedRamp;
using ambrel_x11_test::Farthest;
using ambrel_x11_test::Gamma;
using ambrel_x11_test::kSrgb;

// mutter samples the 'vcgt' curve and rounds; the tool's check allows 2 too.
constexpr int kTolerance = 2;
constexpr int kGammaSize = 256;  // the test CRTC's
constexpr char kSerial[] = "0x1234560";

// A user's own calibrated profile of the panel: sRGB's colorants, a warm
// calibration of its own in 'vcgt'.
ambrel_test::IccBytes UserProfile(uint16_t (&table)[3][256]) {
    ambrel_test::MakerProfileOptions options;
    options.vcgt.entries.clear();
    const double tops[3] = {1.0, 0.96, 0.9};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            table[c][i] = uint16_t(std::lround(tops[c] * 65535.0 * std::pow(i / 255.0, 1.05)));
            options.vcgt.entries.push_back(table[c][i]);
        }
    }
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.manufacturer = ambrel_test::Sig("DELL");
    layout.creator = ambrel_test::Sig("argl");
    return ambrel_test::WriteIcc(layout);
}

// The gains for kelvin on that panel, solved on the primaries a reader of
// its profile finds (the colorants as stored).
ambrel_x11_test::Vec3 UserGains(int kelvin) {
    const ambrel_test::MakerProfileOptions o;
    using ambrel_x11_test::AsStored;
    using ambrel_x11_test::Vec3;
    const auto v = [](const std::array<double, 3>& a) { return AsStored(Vec3{a[0], a[1], a[2]}); };
    return ambrel_x11_test::GainsOn(ambrel_x11_test::ProfilePrimaries({v(o.red), v(o.green), v(o.blue), v(o.white)}),
                                    kelvin);
}

bool Eventually(const std::function<bool()>& ready, std::chrono::milliseconds within = std::chrono::seconds(5)) {
    return ambrel_x11_test::Within(within, ready);
}

class ToolOnGnomeWaylandTest : public GnomeWaylandSuite {
protected:
    void SetUp() override {
        GnomeWaylandSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(mutter_.Connect(&why)) << why;
        ASSERT_TRUE(colord_.Connect(&why)) << why;
        ASSERT_EQ(colord_.FindDisplayDevice(DisplayIdentity{"DP-1", kSerial}, &device_, &why), ColordLookup::kFound)
            << why;
    }

    // What mutter holds for DP-1's CRTC.
    Gamma Crtc() {
        Gamma gamma;
        std::string why;
        EXPECT_TRUE(mutter_.CrtcGamma("DP-1", gamma.plane, &why)) << why;
        return gamma;
    }

    std::vector<std::string> DeviceProfiles() {
        std::vector<std::string> profiles;
        std::string why;
        EXPECT_TRUE(colord_.DeviceProfiles(device_, &profiles, &why)) << why;
        return profiles;
    }

    std::string Filename(const std::string& profile) {
        std::string filename, why;
        EXPECT_TRUE(colord_.ProfileFilename(profile, &filename, &why)) << why;
        return filename;
    }

    // The user's profile, registered by mutter from $XDG_DATA_HOME/icc and
    // made the device's default as the desktop's colour settings do.
    std::string MakeUserProfileDefault(const ambrel_test::IccBytes& bytes) {
        const std::string file = session->IccFolder() + "/user-panel.icc";
        ambrel_test::WriteFile(session->folder().At("user-panel.icc"), bytes);
        EXPECT_EQ(std::rename(session->folder().At("user-panel.icc").c_str(), file.c_str()), 0);
        std::string profile, why;
        if (!Eventually([&] { return colord_.FindProfileByFilename(file, &profile, &why) == ColordLookup::kFound; })) {
            ADD_FAILURE() << "mutter never registered " << file << "\n" << session->Log("mutter");
            return "";
        }
        EXPECT_TRUE(colord_.AddProfile(device_, profile, &why)) << why;
        EXPECT_TRUE(colord_.MakeProfileDefault(device_, profile, &why)) << why;
        return profile;
    }

    ambrel_platform::MutterDisplayConfig mutter_;
    ColordClient colord_;
    std::string device_;
};

TEST_F(ToolOnGnomeWaylandTest, OutputsListDp1WithTheColordRoute) {
    const ToolRun run = RunTool({"outputs", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.Json()["outputs"][0]["name"].String(), "DP-1") << run.out;
    EXPECT_EQ(run.Json()["outputs"][0]["route"].String(), "colord") << run.out;
}

TEST_F(ToolOnGnomeWaylandTest, SetPutsTheRampOnDp1AndResetPutsTheCalibrationBack) {
    const ToolRun set = RunTool({"set", "3400"});
    ASSERT_EQ(set.exitCode, 0) << set.err << set.out;
    EXPECT_LE(Farthest(Crtc(), ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, kGammaSize)), kTolerance) << set.out;
    const std::vector<std::string> profiles = DeviceProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(Filename(profiles[0]), session->IccFolder() + "/ambrel-reading-DP-1.icc");

    const ToolRun reset = RunTool({"reset"});
    ASSERT_EQ(reset.exitCode, 0) << reset.err << reset.out;
    EXPECT_TRUE(DeviceProfiles().empty());
    // No profile before: the calibration is the identity ramp.
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), ambrel_x11_test::CalibrationOf(kSrgb, kGammaSize)) <= kTolerance; }))
        << "farthest " << Farthest(Crtc(), ambrel_x11_test::CalibrationOf(kSrgb, kGammaSize)) << "\n" << reset.out;
}

TEST_F(ToolOnGnomeWaylandTest, RunAtNightHoldsTheRampUntilSigtermAndLeavesTheCalibration) {
    const Gamma night = ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, kGammaSize);
    ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                      "--temperatures", "6500:3400", "--fade", "0"});
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; }, std::chrono::seconds(10)))
        << "farthest " << Farthest(Crtc(), night) << "\n" << run.Err();
    const std::vector<std::string> during = DeviceProfiles();
    ASSERT_FALSE(during.empty()) << run.Err();
    EXPECT_EQ(Filename(during[0]), session->IccFolder() + "/ambrel-reading-DP-1.icc") << run.Err();

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
    EXPECT_TRUE(DeviceProfiles().empty()) << run.Err();
    const Gamma calibration = ambrel_x11_test::CalibrationOf(kSrgb, kGammaSize);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }))
        << "farthest " << Farthest(Crtc(), calibration) << "\n" << run.Err();
}

// The user's calibrated profile, the device's default before the run,
// characterises DP-1 (on X11 mutter publishes it as _ICC_PROFILE; on Wayland
// only colord holds it), and SIGTERM gives it back with its calibration.
TEST_F(ToolOnGnomeWaylandTest, RunOnTheUsersDefaultProfileGivesItBackAtSigterm) {
    uint16_t table[3][256];
    const std::string user = MakeUserProfileDefault(UserProfile(table));
    ASSERT_FALSE(user.empty());
    const Gamma calibration = ambrel_x11_test::ExpectedGamma(table, kGammaSize);
    ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }))
        << "mutter did not apply the user's profile";

    const Gamma night = ExpectedRamp(table, UserGains(3400), 1.0, kGammaSize);
    ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                      "--temperatures", "6500:3400", "--fade", "0"});
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; }, std::chrono::seconds(10)))
        << "farthest " << Farthest(Crtc(), night) << "\n" << run.Err();
    const std::vector<std::string> during = DeviceProfiles();
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(Filename(during[0]), session->IccFolder() + "/ambrel-reading-DP-1.icc") << run.Err();

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
    EXPECT_EQ(DeviceProfiles(), std::vector<std::string>{user}) << run.Err();
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }))
        << "farthest " << Farthest(Crtc(), calibration) << "\n" << run.Err();
}

}  // namespace
}  // namespace ambrel_gnome_wayland_test
