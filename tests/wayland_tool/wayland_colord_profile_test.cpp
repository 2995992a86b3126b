// A wlroots output has no profile property: the tool characterises it from
// the default profile of its display device in colord, where colord runs.
// colord here is the real one, on a private system bus with an empty
// database; the test makes the device and the profile over its own bus
// connection, as a colour settings program does, and reads back what the
// built tool says of the output and what reached the compositor.
#include <signal.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "support/desktop/private_bus.h"
#include "support/desktop/session_child.h"
#include "support/icc_writer.h"
#include "support/log_tail.h"
#include "wayland_tool/wayland_tool_session.h"

namespace ambrel_wayland_tool_test {
namespace {

using ambrel_cli_test::JsonValue;
using ambrel_desktop_test::BusNameOwned;
using ambrel_desktop_test::ChildStart;
using ambrel_desktop_test::SessionChild;
using ambrel_desktop_test::WaitForSession;

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kColord[] = "/usr/libexec/colord";
constexpr char kService[] = "org.freedesktop.ColorManager";
constexpr char kManagerPath[] = "/org/freedesktop/ColorManager";
constexpr char kDeviceInterface[] = "org.freedesktop.ColorManager.Device";
const char kHolding[] = "the compositor keeps these ramps while ambrel runs";

// A panel as a profiling tool measured it: Display P3 primaries, a white a
// little off the daylight locus near 6200 K, and a calibration in 'vcgt'
// that pulls green and blue down, each channel on a curve of its own.
const ambrel_x11_test::Panel kMeasured = {
    "measured p3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3185, 0.3312},
    true,          {1.0, 1.04, 1.1}, {1.0, 0.95, 0.88}};

ambrel_test::IccBytes MeasuredProfile() {
    const ambrel_x11_test::StoredColorants s = ambrel_x11_test::Stored(kMeasured);
    ambrel_test::MakerProfileOptions options;
    options.red = {s.red[0], s.red[1], s.red[2]};
    options.green = {s.green[0], s.green[1], s.green[2]};
    options.blue = {s.blue[0], s.blue[1], s.blue[2]};
    options.white = {s.white[0], s.white[1], s.white[2]};
    options.vcgt.entries.clear();
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) options.vcgt.entries.push_back(ambrel_x11_test::Calibration(kMeasured, c, i));
    }
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.manufacturer = ambrel_test::Sig("APPL");
    layout.creator = ambrel_test::Sig("argl");
    return ambrel_test::WriteIcc(layout);
}

// The white's chromaticity as the profile stores it.
std::array<double, 2> StoredWhiteXy() {
    const ambrel_x11_test::Vec3 w = ambrel_x11_test::Stored(kMeasured).white;
    const double sum = w[0] + w[1] + w[2];
    return {w[0] / sum, w[1] / sum};
}

bool Exists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

// A system bus of the test's own and, on it, colord with an empty database
// (bind-mounted over colord's fixed folder, which takes root).
class ColordSession {
public:
    // What is missing here ("" when nothing), after failing the test when
    // the run requires the desktop pieces.
    static std::string Missing(bool withColord) {
        std::string missing;
        if (!Exists(kDbusDaemon)) {
            missing = "dbus-daemon (package dbus-daemon)";
        } else if (withColord && !Exists(kColord)) {
            missing = "colord (package colord)";
        } else if (withColord && ::geteuid() != 0) {
            missing = "root, for colord's private database folder";
        }
        if (!missing.empty() && std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
            ADD_FAILURE() << "colord's session needs " << missing;
        }
        return missing;
    }

    bool StartBus(std::string* why) {
        const std::string socket = folder_.At("system-bus.socket");
        folder_.Write("system-bus.conf", ambrel_desktop_test::PrivateBusConfig(socket));
        ChildStart start;
        start.argv = {kDbusDaemon, "--config-file=" + folder_.At("system-bus.conf"), "--nofork"};
        start.log = folder_.At("system-bus.log");
        address_ = "unix:path=" + socket;
        if (bus_.Start(start) && WaitForSession([&] { return BusNameOwned(address_, "org.freedesktop.DBus"); },
                                                [&] { return bus_.Running(); })) {
            return true;
        }
        *why = "dbus-daemon did not start:\n" + ambrel_test::LogTail(folder_.At("system-bus.log"), 30);
        return false;
    }

    bool StartColord(std::string* why) {
        folder_.MakeFolder("colord-db/icc");
        ChildStart start;
        start.argv = {kColord, "--verbose"};
        start.environment = {{"DBUS_SYSTEM_BUS_ADDRESS", address_}, {"HOME", folder_.path()}};
        start.log = folder_.At("colord.log");
        start.colordDatabase = folder_.At("colord-db");
        if (colord_.Start(start) && WaitForSession([&] { return BusNameOwned(address_, kService); },
                                                   [&] { return colord_.Running(); })) {
            return true;
        }
        *why = "colord did not start:\n" + Log();
        return false;
    }

    const std::string& address() const { return address_; }
    std::string At(const std::string& name) const { return folder_.At(name); }
    std::string Log() const { return ambrel_test::LogTail(folder_.At("colord.log"), 30); }

private:
    ambrel_test::TempFolder folder_;
    std::string address_;
    SessionChild bus_;     // stopped after colord
    SessionChild colord_;
};

// colord's answer to one call: the object path it returns, or its error.
struct ColordAnswer {
    std::string path;
    std::string error;
};

// CreateDevice or CreateProfile for this session only ("temp": colord drops
// the object when our connection to the bus closes).
ColordAnswer CreateObject(sd_bus* bus, const char* method, const std::string& id,
                          const std::vector<std::pair<std::string, std::string>>& properties) {
    ColordAnswer answer;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus, &call, kService, kManagerPath, kService, method);
    if (r >= 0) r = sd_bus_message_append(call, "ss", id.c_str(), "temp");
    if (r >= 0) r = sd_bus_message_open_container(call, SD_BUS_TYPE_ARRAY, "{ss}");
    for (const auto& [key, value] : properties) {
        if (r >= 0) r = sd_bus_message_append(call, "{ss}", key.c_str(), value.c_str());
    }
    if (r >= 0) r = sd_bus_message_close_container(call);
    if (r >= 0) r = sd_bus_call(bus, call, 0, &error, &reply);
    const char* path = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply, "o", &path);
    if (r >= 0) {
        answer.path = path;
    } else {
        answer.error = std::string(method) + ": " + (error.message != nullptr ? error.message : std::to_string(r));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return answer;
}

::testing::AssertionResult CallDevice(sd_bus* bus, const std::string& device, const char* method,
                                      const char* types, const char* relation, const std::string& profile) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = relation != nullptr
                      ? sd_bus_call_method(bus, kService, device.c_str(), kDeviceInterface, method, &error, nullptr,
                                           types, relation, profile.c_str())
                      : sd_bus_call_method(bus, kService, device.c_str(), kDeviceInterface, method, &error, nullptr,
                                           types, profile.c_str());
    const std::string message = error.message != nullptr ? error.message : std::to_string(r);
    sd_bus_error_free(&error);
    if (r >= 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << method << ": " << message;
}

const JsonValue* Named(const JsonValue& outputs, const std::string& name) {
    for (const JsonValue& o : outputs.items) {
        if (o["name"].String() == name) return &o;
    }
    return nullptr;
}

TestCompositorSpec TwoOutputs() {
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 1024), Output("DP-2", 256)};
    return spec;
}

// The defaults' characterisation, as an output without a profile shows it.
void ExpectDefaults(const JsonValue& output) {
    const std::string name = output["name"].String();
    EXPECT_EQ(output["profile"]["source"].String(), "defaults") << name;
    EXPECT_TRUE(output["profile"]["path"].IsNull()) << name;
    EXPECT_NEAR(output["white"]["x"].Number(), ambrel_x11_test::kSrgb.white[0], 1e-4) << name;
    EXPECT_NEAR(output["white"]["y"].Number(), ambrel_x11_test::kSrgb.white[1], 1e-4) << name;
}

// The compositor, colord on its bus with DP-1's display device, and the
// test's own connection to colord, held for the test so the device lasts.
class WaylandColordProfile : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = ColordSession::Missing(true);
        if (!missing.empty()) GTEST_SKIP() << "colord's session needs " << missing;
        std::string why;
        ASSERT_TRUE(colord_.StartBus(&why)) << why;
        ASSERT_TRUE(colord_.StartColord(&why)) << why;
        session_.Use(compositor_);
        session_.Set("DBUS_SYSTEM_BUS_ADDRESS", colord_.address());
        bus_ = ambrel_desktop_test::OpenBus(colord_.address());
        ASSERT_NE(bus_, nullptr);
        // Named by XRANDR_name, as mutter and the colour settings name a
        // display's device; the id alone would not find it.
        const ColordAnswer device = CreateObject(bus_, "CreateDevice", "wayland-test-DP-1",
                                                 {{"Kind", "display"},
                                                  {"Mode", "physical"},
                                                  {"Colorspace", "rgb"},
                                                  {"Vendor", "Ambrel Test"},
                                                  {"Model", "Panel"},
                                                  {"XRANDR_name", "DP-1"}});
        ASSERT_EQ(device.error, "") << colord_.Log();
        device_ = device.path;
    }

    void TearDown() override { sd_bus_flush_close_unref(bus_); }

    // The measured panel's profile, written to a file, registered and made
    // DP-1's default; its path. The maker's profile of the panel is added
    // after it (colord puts the last profile added first), so that only the
    // default puts the measured one ahead.
    std::string MakeMeasuredProfileDefault() {
        const std::string file = colord_.At("measured-panel.icc");
        ambrel_test::WriteFile(file, MeasuredProfile());
        const std::string maker = colord_.At("maker-panel.icc");
        ambrel_test::WriteFile(maker, ambrel_test::MakerProfileBytes());
        const ColordAnswer measured = CreateObject(bus_, "CreateProfile", "icc-measured-panel", {{"Filename", file}});
        const ColordAnswer other = CreateObject(bus_, "CreateProfile", "icc-maker-panel", {{"Filename", maker}});
        EXPECT_EQ(measured.error + other.error, "") << colord_.Log();
        EXPECT_TRUE(CallDevice(bus_, device_, "AddProfile", "so", "hard", measured.path)) << colord_.Log();
        EXPECT_TRUE(CallDevice(bus_, device_, "AddProfile", "so", "hard", other.path)) << colord_.Log();
        EXPECT_TRUE(CallDevice(bus_, device_, "MakeProfileDefault", "o", nullptr, measured.path)) << colord_.Log();
        return file;
    }

    WaylandSession session_;
    ColordSession colord_;
    TestCompositor compositor_{TwoOutputs()};
    sd_bus* bus_ = nullptr;
    std::string device_;
};

TEST_F(WaylandColordProfile, OutputsTakesTheDisplaysDefaultProfile) {
    const std::string file = MakeMeasuredProfileDefault();
    const ToolRun json = RunWithin({"outputs", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const JsonValue doc = json.Json();
    const JsonValue* dp1 = Named(doc["outputs"], "DP-1");
    const JsonValue* dp2 = Named(doc["outputs"], "DP-2");
    ASSERT_NE(dp1, nullptr) << json.out;
    ASSERT_NE(dp2, nullptr) << json.out;
    EXPECT_EQ((*dp1)["profile"]["path"].String(), file) << json.out;
    EXPECT_NE((*dp1)["profile"]["source"].String(), "defaults") << json.out;
    EXPECT_TRUE((*dp1)["profile"]["vcgt"].Bool()) << json.out;
    EXPECT_TRUE((*dp1)["profile"]["refused"].IsNull()) << json.out;
    // s15Fixed16 in the file, the shortest double in the document.
    const std::array<double, 2> white = StoredWhiteXy();
    EXPECT_NEAR((*dp1)["white"]["x"].Number(), white[0], 1e-6) << json.out;
    EXPECT_NEAR((*dp1)["white"]["y"].Number(), white[1], 1e-6) << json.out;
    ExpectDefaults(*dp2);
    EXPECT_EQ(compositor_.ReceivedTables().size(), 0u);

    const ToolRun text = RunWithin({"outputs"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("DP-1's display in colord"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(file), std::string::npos) << text.out;
}

TEST_F(WaylandColordProfile, SetSolvesOnTheDisplaysDefaultProfile) {
    MakeMeasuredProfileDefault();
    ToolProcess set({"set", "3400"});
    ASSERT_TRUE(Eventually(kToolDeadline, [&] {
        return set.Out().find(kHolding) != std::string::npos || !set.Running();
    }));
    ASSERT_NE(set.Out().find(kHolding), std::string::npos) << set.Out() << set.Err();
    // The measured panel's own primaries and white, and its calibration
    // under the night's gains, at DP-1's 1024 entries.
    EXPECT_TRUE(ShowsRamp(compositor_, "DP-1",
                          ambrel_x11_test::ExpectedRamp(kMeasured, ambrel_x11_test::Gains(kMeasured, 3400), 1.0, 1024)));
    EXPECT_TRUE(ShowsRamp(compositor_, "DP-2", DefaultsAt(3400, 256)));
    set.Signal(SIGTERM);
    EXPECT_EQ(set.Wait(), 0) << set.Err();
}

// A default the tool cannot read is named with the reason, the defaults
// stand in, and the listing still succeeds: a file gone after it was
// registered, and a profile colord holds without a file at all.
TEST_F(WaylandColordProfile, AnUnreadableDefaultIsRefusedAndTheDefaultsStandIn) {
    struct Case {
        const char* what;
        bool withFile;
        const char* origin;  // what the refusal's origin names
        const char* reason;  // what its reason says
    } cases[] = {{"file gone", true, "measured-panel.icc'", "No such file or directory"},
                 {"no file", false, "(id 'icc-fileless')", "colord holds it without a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withFile) {
            const std::string file = MakeMeasuredProfileDefault();
            ASSERT_EQ(::unlink(file.c_str()), 0);
        } else {
            const ColordAnswer profile = CreateObject(bus_, "CreateProfile", "icc-fileless", {{"Title", "Panel"}});
            ASSERT_EQ(profile.error, "") << colord_.Log();
            ASSERT_TRUE(CallDevice(bus_, device_, "AddProfile", "so", "hard", profile.path));
            ASSERT_TRUE(CallDevice(bus_, device_, "MakeProfileDefault", "o", nullptr, profile.path));
        }
        const ToolRun json = RunWithin({"outputs", "--json"});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_EQ(json.err, "");
        const JsonValue doc = json.Json();
        const JsonValue* dp1 = Named(doc["outputs"], "DP-1");
        const JsonValue* dp2 = Named(doc["outputs"], "DP-2");
        ASSERT_NE(dp1, nullptr) << json.out;
        ASSERT_NE(dp2, nullptr) << json.out;
        ExpectDefaults(*dp1);
        const JsonValue& refused = (*dp1)["profile"]["refused"];
        ASSERT_FALSE(refused.IsNull()) << json.out;
        const std::string origin = refused["origin"].String();
        EXPECT_EQ(origin.rfind("the default profile of DP-1's display in colord", 0), 0u) << origin;
        EXPECT_NE(origin.find(c.origin), std::string::npos) << origin;
        EXPECT_NE(refused["reason"].String().find(c.reason), std::string::npos) << json.out;
        ExpectDefaults(*dp2);
        EXPECT_TRUE((*dp2)["profile"]["refused"].IsNull()) << json.out;

        const ToolRun text = RunWithin({"outputs"});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find("  note: " + origin + " is not used (" + refused["reason"].String() +
                                "); the built-in sRGB defaults stand in"),
                  std::string::npos)
            << text.out;
    }
}

// Without colord the outputs are the defaults' at once: the look-up neither
// fails the command nor holds it up.
TEST(WaylandColordAbsent, OutputsAreTheDefaultsWithoutDelay) {
    const std::string missing = ColordSession::Missing(false);
    if (!missing.empty()) GTEST_SKIP() << "a private bus needs " << missing;
    for (const bool busRuns : {false, true}) {
        SCOPED_TRACE(busRuns ? "a system bus without colord" : "no system bus at the address");
        WaylandSession session;  // its system bus address leads nowhere
        ColordSession colord;
        if (busRuns) {
            std::string why;
            ASSERT_TRUE(colord.StartBus(&why)) << why;
            session.Set("DBUS_SYSTEM_BUS_ADDRESS", colord.address());
        }
        TestCompositor compositor(TwoOutputs());
        session.Use(compositor);
        const auto start = std::chrono::steady_clock::now();
        const ToolRun json = RunWithin({"outputs", "--json"});
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_EQ(json.err, "");
        const JsonValue doc = json.Json();
        ASSERT_EQ(doc["outputs"].items.size(), 2u) << json.out;
        for (const JsonValue& o : doc["outputs"].items) {
            ExpectDefaults(o);
            EXPECT_TRUE(o["profile"]["refused"].IsNull()) << json.out;
        }
        // The bus calls' own limit is 5 s; none of it may be spent here.
        EXPECT_LT(took, std::chrono::seconds(2));
    }
}

}  // namespace
}  // namespace ambrel_wayland_tool_test
