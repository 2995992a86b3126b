// The DisplayConfig client and colord's device matching against mutter 43
// as a Wayland compositor (its test monitor manager's monitor DP-1) and the
// real colord: what the listing gives, what reaches the CRTC, and which of
// colord's devices is the monitor's.
#include <systemd/sd-bus.h>

#include "compositor/mutter_display_config.h"
#include "gnome_wayland/gnome_wayland_fixture.h"
#include "route/colord_client.h"
#include "support/desktop/private_bus.h"
#include "support/tool_runner.h"
#include "support/x11/reference_ramp.h"

namespace ambrel_gnome_wayland_test {
namespace {

using ambrel_platform::ColordClient;
using ambrel_platform::ColordLookup;
using ambrel_platform::DisplayIdentity;
using ambrel_platform::MutterDisplayConfig;
using ambrel_platform::MutterMonitor;

// What mutter's test monitor manager makes of its one monitor (measured).
constexpr char kVendor[] = "MetaProduct's Inc.";
constexpr char kProduct[] = "MetaMonitor";
constexpr char kSerial[] = "0x1234560";
constexpr char kDeviceId[] = "xrandr-MetaProduct's Inc.-MetaMonitor-0x1234560";

std::string DeviceId(const std::string& path) {
    sd_bus* bus = ambrel_desktop_test::OpenBus(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"));
    char* id = nullptr;
    std::string found;
    if (bus != nullptr &&
        sd_bus_get_property_string(bus, "org.freedesktop.ColorManager", path.c_str(),
                                   "org.freedesktop.ColorManager.Device", "DeviceId", nullptr, &id) >= 0) {
        found = id;
    }
    free(id);
    sd_bus_flush_close_unref(bus);
    return found;
}

class MutterWaylandSessionTest : public GnomeWaylandSuite {};

TEST_F(MutterWaylandSessionTest, ListsDp1WithItsGammaSizeAndNamesAndItsGammaGoesBothWays) {
    MutterDisplayConfig mutter;
    std::string why;
    ASSERT_TRUE(mutter.Connect(&why)) << why;
    std::vector<MutterMonitor> monitors;
    ASSERT_TRUE(mutter.ListMonitors(&monitors, &why)) << why;
    ASSERT_EQ(monitors.size(), 1u);
    const MutterMonitor& dp1 = monitors[0];
    EXPECT_EQ(dp1.connector, "DP-1");
    EXPECT_EQ(dp1.gammaSize, 256) << dp1.gammaProblem;
    EXPECT_TRUE(dp1.primary);
    EXPECT_EQ(dp1.vendor, kVendor);
    EXPECT_EQ(dp1.product, kProduct);
    EXPECT_EQ(dp1.serial, kSerial);

    // A table no default has: each plane its own slope.
    std::vector<uint16_t> table[3];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) table[c].push_back(uint16_t(i * (c + 1) * 80));
    }
    ASSERT_TRUE(mutter.SetCrtcGamma("DP-1", table, &why)) << why;
    std::vector<uint16_t> planes[3];
    ASSERT_TRUE(mutter.CrtcGamma("DP-1", planes, &why)) << why;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(planes[c], table[c]) << "plane " << c;
}

TEST_F(MutterWaylandSessionTest, ColordsDeviceOfTheMonitorIsFoundByItsConnectorAndSerial) {
    ColordClient colord;
    std::string why, device;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    ASSERT_EQ(colord.FindDisplayDevice(DisplayIdentity{"DP-1", kSerial}, &device, &why), ColordLookup::kFound) << why;
    EXPECT_EQ(DeviceId(device), kDeviceId);
    std::string byName;
    ASSERT_EQ(colord.FindDisplayDevice("DP-1", &byName, &why), ColordLookup::kFound) << why;
    EXPECT_EQ(byName, device);
    EXPECT_EQ(colord.FindDisplayDevice("HDMI-9", &device, &why), ColordLookup::kMissing);
    EXPECT_EQ(colord.FindDisplayDevice(DisplayIdentity{"DP-1", "0xOTHER"}, &device, &why), ColordLookup::kMissing)
        << "another monitor's serial";
}

// Another session's device for what was on DP-1 then (another monitor), in
// colord before mutter made its own: colord's first device with the name
// is not the monitor's.
class EarlierDeviceOnTheConnectorTest : public GnomeWaylandSuite {
protected:
    void BeforeCompositor() override {
        holder = ambrel_desktop_test::OpenBus(session->systemBus());
        ASSERT_NE(holder, nullptr);
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(holder, "org.freedesktop.ColorManager", "/org/freedesktop/ColorManager",
                                         "org.freedesktop.ColorManager", "CreateDevice", &error, &reply,
                                         "ssa{ss}", "xrandr-Goldstar-W2363D-0x0000beef", "temp", 4, "Kind",
                                         "display", "Serial", "0x0000beef", "XRANDR_name", "DP-1", "Mode",
                                         "physical");
        const char* path = nullptr;
        if (r >= 0) sd_bus_message_read(reply, "o", &path);
        ASSERT_GE(r, 0) << (error.message != nullptr ? error.message : "CreateDevice failed");
        earlier = path;
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    void TearDown() override {
        GnomeWaylandSuite::TearDown();
        sd_bus_flush_close_unref(holder);
    }

    sd_bus* holder = nullptr;  // colord drops a temporary device with its creator's connection
    std::string earlier;
};

TEST_F(EarlierDeviceOnTheConnectorTest, TheMonitorsOwnDeviceIsFoundNotTheEarlierOne) {
    ColordClient colord;
    std::string why, device;
    ASSERT_TRUE(colord.Connect(&why)) << why;
    ASSERT_EQ(colord.FindDisplayDevice(DisplayIdentity{"DP-1", kSerial}, &device, &why), ColordLookup::kFound) << why;
    EXPECT_NE(device, earlier);
    EXPECT_EQ(DeviceId(device), kDeviceId);
}

// Through the tool: the reading profile goes on the monitor's own device,
// which mutter applies; on the earlier one it would never reach the CRTC.
TEST_F(EarlierDeviceOnTheConnectorTest, SetReachesTheCrtcThroughTheMonitorsOwnDevice) {
    const ambrel_cli_test::ToolRun set = ambrel_cli_test::RunTool({"set", "3400"});
    ASSERT_EQ(set.exitCode, 0) << set.err << set.out;
    MutterDisplayConfig mutter;
    ambrel_x11_test::Gamma crtc;
    std::string why;
    ASSERT_TRUE(mutter.Connect(&why)) << why;
    ASSERT_TRUE(mutter.CrtcGamma("DP-1", crtc.plane, &why)) << why;
    const ambrel_x11_test::Gamma want =
        ambrel_x11_test::ExpectedRamp(ambrel_x11_test::kSrgb, ambrel_x11_test::DefaultGains(3400), 1.0, 256);
    EXPECT_LE(ambrel_x11_test::Farthest(crtc, want), 2) << "mutter samples the curve and rounds";
}

}  // namespace
}  // namespace ambrel_gnome_wayland_test
