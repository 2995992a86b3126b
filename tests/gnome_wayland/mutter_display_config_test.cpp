// mutter's monitor listing against a stand-in that answers as mutter does,
// and as it never should: every reply's types and lengths are checked and an
// output on a CRTC mutter does not list is refused, not taken for another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "compositor/mutter_display_config.h"
#include "gnome_wayland/fake_display_config.h"

namespace ambrel_gnome_wayland_test {
namespace {

using ambrel_platform::MutterDisplayConfig;
using ambrel_platform::MutterMonitor;

// Two lit monitors and one connector without a CRTC; the second CRTC's table
// is of another size, and the primary one is the second.
FakeDisplayConfigReplies TwoMonitors() {
    FakeDisplayConfigReplies replies;
    replies.gammaSizes = {256, 1024};
    replies.outputs = {{"DP-1", 0, "DEL", "U2720Q", "A1B2", false},
                       {"DP-2", -1, "", "", "", false},
                       {"HDMI-1", 1, "GSM", "LG HDR 4K", "0x0001", true}};
    return replies;
}

// Serves the replies on a bus of their own and connects the client to it.
class MutterDisplayConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat info;
        if (::stat("/usr/bin/dbus-daemon", &info) != 0) {
            if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) FAIL() << "dbus-daemon is missing";
            GTEST_SKIP() << "dbus-daemon (package dbus-daemon) is missing";
        }
    }
    void Serve(const FakeDisplayConfigReplies& replies) {
        fake = std::make_unique<FakeDisplayConfig>();
        mutter = std::make_unique<MutterDisplayConfig>();
        std::string why;
        ASSERT_TRUE(fake->Start(replies, &why)) << why;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", fake->address().c_str(), 1);
        ASSERT_TRUE(mutter->Connect(&why)) << why;
    }

    std::unique_ptr<MutterDisplayConfig> mutter;
    std::unique_ptr<FakeDisplayConfig> fake;
};

TEST_F(MutterDisplayConfigTest, ListsEachConnectorOnACrtcWithItsGammaSizeNamesAndPrimary) {
    ASSERT_NO_FATAL_FAILURE(Serve(TwoMonitors()));
    std::vector<MutterMonitor> monitors;
    std::string why;
    ASSERT_TRUE(mutter->ListMonitors(&monitors, &why)) << why;
    ASSERT_EQ(monitors.size(), 2u) << "DP-2 drives no CRTC";
    EXPECT_EQ(monitors[0].connector, "DP-1");
    EXPECT_EQ(monitors[0].crtc, 0u);
    EXPECT_EQ(monitors[0].gammaSize, 256);
    EXPECT_FALSE(monitors[0].primary);
    EXPECT_EQ(monitors[0].vendor, "DEL");
    EXPECT_EQ(monitors[0].product, "U2720Q");
    EXPECT_EQ(monitors[0].serial, "A1B2");
    EXPECT_EQ(monitors[1].connector, "HDMI-1");
    EXPECT_EQ(monitors[1].crtc, 1u);
    EXPECT_EQ(monitors[1].gammaSize, 1024);
    EXPECT_TRUE(monitors[1].primary);
    EXPECT_EQ(monitors[1].serial, "0x0001");
    for (const MutterMonitor& m : monitors) {
        EXPECT_EQ(m.configSerial, 7u);
        EXPECT_TRUE(m.gammaProblem.empty()) << m.gammaProblem;
    }
    std::vector<uint16_t> planes[3];
    ASSERT_TRUE(mutter->CrtcGamma("HDMI-1", planes, &why)) << why;
    EXPECT_EQ(planes[2].size(), 1024u);
    EXPECT_FALSE(mutter->CrtcGamma("DP-2", planes, &why));
    EXPECT_NE(why.find("DP-2"), std::string::npos) << why;
}

TEST_F(MutterDisplayConfigTest, RepliesMutterNeverSendsAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        void (*spoil)(FakeDisplayConfigReplies*);
        bool listed;         // the listing itself still succeeds
        const char* reason;  // a part of the failure (or of HDMI-1's gamma problem)
    };
    const Case cases[] = {
        // mutter holds six CRTCs here but lists two: the gamma of CRTC 5
        // would be another monitor's, or nobody's.
        {"an output on a CRTC mutter does not list",
         [](FakeDisplayConfigReplies* r) {
             r->gammaSizes = {256, 1024, 256, 256, 256, 256};
             r->listedCrtcs = 2;
             r->outputs[2].crtc = 5;
         },
         false, "CRTC 5 of the 2"},
        {"resources of other types", [](FakeDisplayConfigReplies* r) { r->resourcesOfOtherTypes = true; },
         false, "does not give its outputs"},
        {"a state of other types", [](FakeDisplayConfigReplies* r) { r->stateOfOtherTypes = true; }, false,
         "does not give its monitors"},
        {"a configuration that keeps changing",
         [](FakeDisplayConfigReplies* r) { r->serialKeepsChanging = true; }, false, "kept changing"},
        {"planes of unequal length", [](FakeDisplayConfigReplies* r) { r->unequalCrtc = 1; }, true,
         "unequal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplayConfigReplies replies = TwoMonitors();
        c.spoil(&replies);
        ASSERT_NO_FATAL_FAILURE(Serve(replies));
        std::vector<MutterMonitor> monitors = {MutterMonitor{}};
        std::string why;
        const bool listed = mutter->ListMonitors(&monitors, &why);
        EXPECT_EQ(listed, c.listed) << why;
        if (listed) {
            ASSERT_EQ(monitors.size(), 2u);
            EXPECT_EQ(monitors[0].gammaSize, 256);
            EXPECT_EQ(monitors[1].gammaSize, 0);
            EXPECT_NE(monitors[1].gammaProblem.find(c.reason), std::string::npos) << monitors[1].gammaProblem;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_EQ(monitors.size(), 1u) << "a refused listing leaves the caller's list alone";
        }
        if (replies.listedCrtcs >= 0) {
            // Nor is that CRTC's gamma read or written for the output.
            std::vector<uint16_t> planes[3] = {std::vector<uint16_t>(256), std::vector<uint16_t>(256),
                                               std::vector<uint16_t>(256)};
            EXPECT_FALSE(mutter->CrtcGamma("HDMI-1", planes, &why));
            EXPECT_NE(why.find("CRTC 5"), std::string::npos) << why;
            EXPECT_FALSE(mutter->SetCrtcGamma("HDMI-1", planes, &why));
        }
    }
}

}  // namespace
}  // namespace ambrel_gnome_wayland_test
