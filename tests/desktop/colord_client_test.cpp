// The colord and mutter clients against the real daemons of the desktop
// session: what they find, what they change in colord, and what mutter then
// puts on the CRTC (read back by the test over its own X connection).
#include "desktop/desktop_fixture.h"
#include "support/x11/x11_fixture.h"

#include <cstdio>

#include "route/colord_client.h"
#include "compositor/mutter_display_config.h"
#include "support/icc_writer.h"

namespace ambrel_desktop_test {
namespace {

using ambrel_platform::ColordClient;
using ambrel_platform::ColordLookup;
using ambrel_platform::MutterDisplayConfig;
using ambrel_x11_test::Gamma;
using ambrel_x11_test::TestDisplay;

constexpr char kDevicePath[] = "/org/freedesktop/ColorManager/devices/xrandr_DUMMY0";

class ColordClientTest : public DesktopSuite {};

// A user's own calibrated profile: another maker's, with a 'vcgt' of its own
// (a mild warm calibration, red kept, blue pulled down by 12 %).
ambrel_test::IccBytes UserProfile() {
    ambrel_test::MakerProfileOptions options;
    options.vcgt.entries.clear();
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const double scale = c == 0 ? 1.0 : c == 1 ? 0.96 : 0.88;
            options.vcgt.entries.push_back(uint16_t(i * 257 * scale + 0.5));
        }
    }
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.manufacturer = ambrel_test::Sig("DELL");
    layout.creator = ambrel_test::Sig("argl");
    return ambrel_test::WriteIcc(layout);
}

std::string Registered(ColordClient& colord, const std::string& file) {
    std::string profile, why;
    Eventually([&] {
        return colord.FindProfileByFilename(file, &profile, &why) == ColordLookup::kFound;
    });
    return profile;
}

TEST_F(ColordClientTest, FindsTheDisplayDeviceOfAnOutputAndNoneForAnUnknownOne) {
    ColordClient colord;
    std::string why;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    EXPECT_FALSE(colord.version().empty());
    std::string device;
    ASSERT_EQ(colord.FindDisplayDevice("DUMMY0", &device, &why), ColordLookup::kFound) << why;
    EXPECT_EQ(device, kDevicePath);
    EXPECT_EQ(colord.FindDisplayDevice("HDMI-9", &device, &why), ColordLookup::kMissing);
    std::vector<std::string> profiles = {"stale"};
    ASSERT_TRUE(colord.DeviceProfiles(kDevicePath, &profiles, &why)) << why;
    EXPECT_TRUE(profiles.empty()) << "a fresh session's device has no profile";
}

TEST_F(ColordClientTest, AProfileMadeDefaultReachesTheCrtcThroughMutterAndGoesAgain) {
    // Moved in whole, as the store would otherwise read a part of it.
    const std::string file = session->IccFolder() + "/user-panel.icc";
    ambrel_test::WriteFile(session->folder().At("user-panel.icc"), UserProfile());
    ASSERT_EQ(std::rename(session->folder().At("user-panel.icc").c_str(), file.c_str()), 0);
    ColordClient colord;
    std::string why;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    const std::string profile = Registered(colord, file);
    ASSERT_FALSE(profile.empty()) << "mutter never registered " << file << "\n"
                                  << session->Log("mutter");
    std::string filename, id;
    ASSERT_TRUE(colord.ProfileFilename(profile, &filename, &why)) << why;
    EXPECT_EQ(filename, file);
    ASSERT_TRUE(colord.ProfileId(profile, &id, &why)) << why;
    std::string byId;
    EXPECT_EQ(colord.FindProfileById(id, &byId, &why), ColordLookup::kFound);
    EXPECT_EQ(byId, profile);

    ASSERT_TRUE(colord.AddProfile(kDevicePath, profile, &why)) << why;
    EXPECT_TRUE(colord.AddProfile(kDevicePath, profile, &why)) << "adding twice: " << why;
    ASSERT_TRUE(colord.MakeProfileDefault(kDevicePath, profile, &why)) << why;
    std::vector<std::string> profiles;
    ASSERT_TRUE(colord.DeviceProfiles(kDevicePath, &profiles, &why)) << why;
    ASSERT_EQ(profiles, std::vector<std::string>{profile});

    // mutter applies the default's 'vcgt': the test computes it from the
    // profile's table, fitted to the CRTC's size.
    TestDisplay x(session->display());
    RRCrtc crtc = 0;
    ASSERT_NE(x.GammaOutput(&crtc, nullptr), 0u);
    uint16_t table[3][256];
    for (int c = 0; c < 3; ++c) {
        const double scale = c == 0 ? 1.0 : c == 1 ? 0.96 : 0.88;
        for (int i = 0; i < 256; ++i) table[c][i] = uint16_t(i * 257 * scale + 0.5);
    }
    const Gamma expected = ambrel_x11_test::ExpectedGamma(table, int(x.ReadGamma(crtc).plane[0].size()));
    auto within = [](const Gamma& a, const Gamma& b, int tolerance) {
        for (int c = 0; c < 3; ++c) {
            if (a.plane[c].size() != b.plane[c].size()) return false;
            for (size_t i = 0; i < a.plane[c].size(); ++i) {
                if (std::abs(int(a.plane[c][i]) - int(b.plane[c][i])) > tolerance) return false;
            }
        }
        return true;
    };
    // mutter samples the curve and rounds: within 1 of the table here.
    EXPECT_TRUE(Eventually([&] { return within(x.ReadGamma(crtc), expected, 1); }))
        << "mutter did not put the profile's 'vcgt' on the CRTC";

    MutterDisplayConfig mutter;
    ASSERT_TRUE(mutter.Connect(&why)) << why;
    std::vector<uint16_t> planes[3];
    ASSERT_TRUE(mutter.CrtcGamma("DUMMY0", planes, &why)) << why;
    const Gamma onCrtc = x.ReadGamma(crtc);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(planes[c], onCrtc.plane[c]) << "plane " << c;
    EXPECT_FALSE(mutter.CrtcGamma("HDMI-9", planes, &why));
    EXPECT_NE(why.find("HDMI-9"), std::string::npos) << why;

    ASSERT_TRUE(colord.RemoveProfile(kDevicePath, profile, &why)) << why;
    EXPECT_TRUE(colord.RemoveProfile(kDevicePath, profile, &why)) << "removing twice: " << why;
    ASSERT_TRUE(colord.DeviceProfiles(kDevicePath, &profiles, &why)) << why;
    EXPECT_TRUE(profiles.empty());
    // Measured: mutter 43 leaves a device's last 'vcgt' on the CRTC when its
    // last profile goes; the gamma is put back through mutter itself.
    uint16_t identity[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) identity[c][i] = uint16_t(i * 257);
    }
    const Gamma linear = ambrel_x11_test::ExpectedGamma(identity, int(onCrtc.plane[0].size()));
    ASSERT_TRUE(mutter.SetCrtcGamma("DUMMY0", linear.plane, &why)) << why;
    EXPECT_TRUE(Eventually([&] { return x.ReadGamma(crtc) == linear; }));
}

TEST_F(ColordClientTest, ProfilesAreFoundByTheirMetadataAndCanBeRegisteredDirectly) {
    // Outside $XDG_DATA_HOME/icc no session store registers the file.
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout();
    ambrel_test::IccTagEntry meta;
    meta.signature = ambrel_test::Sig("meta");
    meta.data = ambrel_test::DictTag({{u"AMBREL_stamp", u"42-test", {}, {}}}, 16);
    layout.tags.push_back(meta);
    const std::string file = session->folder().At("elsewhere.icc");
    ambrel_test::WriteFile(file, ambrel_test::WriteIcc(layout));
    ColordClient colord;
    std::string why, profile;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    EXPECT_EQ(colord.FindProfileByMetadata("AMBREL_stamp", "42-test", &profile, &why),
              ColordLookup::kMissing);
    std::string created;
    ASSERT_TRUE(colord.CreateProfile("ambrel-test-elsewhere", file, &created, &why)) << why;
    ASSERT_EQ(colord.FindProfileByMetadata("AMBREL_stamp", "42-test", &profile, &why),
              ColordLookup::kFound)
        << why;
    EXPECT_EQ(profile, created);
    EXPECT_FALSE(colord.CreateProfile("ambrel-test-missing", file + ".none", &created, &why));
}

TEST_F(ColordClientTest, ColordStoppedIsSaidAsSuch) {
    ColordClient colord;
    std::string why, device;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    session->StopColord();
    EXPECT_EQ(colord.FindDisplayDevice("DUMMY0", &device, &why), ColordLookup::kFailed);
    EXPECT_NE(why.find("colord is not running"), std::string::npos) << why;
    ColordClient fresh;
    EXPECT_FALSE(fresh.Connect(&why));
    EXPECT_NE(why.find("colord is not running"), std::string::npos) << why;
}

}  // namespace
}  // namespace ambrel_desktop_test
