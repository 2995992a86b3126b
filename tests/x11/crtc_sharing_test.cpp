// Two outputs on one CRTC (clones), each with a profile of its own, on a
// scripted server: a CRTC holds one ramp, so set writes it once under the
// primary's characterisation and says so, and run keeps it without ever
// putting one clone's ramp over the other's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/tool_runner.h"
#include "support/icc_writer.h"
#include "support/json_reader.h"
#include "support/temp_folder.h"
#include "support/running_tool.h"
#include "x11/scripted_x_server.h"

using namespace ambrel_x11_test;
using namespace ambrel_test;
namespace cli = ambrel_cli_test;

namespace {

constexpr uint32_t kShared = 0x41, kAlone = 0x42;

// A calibrated panel's profile, its 'vcgt' curved by the exponents.
std::string Profile(double red, double green, double blue) {
    MakerProfileOptions o;
    const double curve[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) o.vcgt.entries.push_back(uint16_t(std::lround(65535.0 * std::pow(i / 255.0, curve[c]))));
    }
    IccProfileLayout layout = MakerProfileLayout(o);
    layout.manufacturer = Sig("LGD ");
    layout.creator = Sig("argl");
    const IccBytes bytes = WriteIcc(layout);
    return std::string(bytes.begin(), bytes.end());
}

const std::string kFirstProfile = Profile(1.08, 1.0, 0.9);
const std::string kPrimaryProfile = Profile(0.92, 1.0, 1.1);

// HDMI-1 and eDP-1 (the primary, second in RandR order) on one CRTC, each
// with its own profile; DP-2 alone on another.
ScriptedScreen Clones() {
    ScriptedScreen s;
    s.crtcs = {{kShared, 256}, {kAlone, 256}};
    s.outputs = {{0x51, "HDMI-1", kShared, true, kFirstProfile},
                 {0x52, "eDP-1", kShared, true, kPrimaryProfile},
                 {0x53, "DP-2", kAlone, true, ""}};
    s.primary = 0x52;
    return s;
}

// One output alone on one CRTC with this profile.
ScriptedScreen Alone(const std::string& profile) {
    ScriptedScreen s;
    s.crtcs = {{kShared, 256}};
    s.outputs = {{0x52, "eDP-1", kShared, true, profile}};
    s.primary = 0x52;
    return s;
}

class CrtcSharing : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_DATA_HOME", config.At("data").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime.At("no-bus")).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("TZ", "UTC", 1);
    }
    // What `set` puts on a CRTC that one output with this profile drives alone.
    Gamma AloneAt(const std::string& profile, const std::vector<std::string>& args) {
        ScriptedXServer alone;
        std::string why;
        EXPECT_TRUE(alone.Start(Alone(profile), &why)) << why;
        setenv("DISPLAY", alone.name().c_str(), 1);
        const cli::ToolRun run = cli::RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return alone.CrtcGamma(kShared);
    }
    bool Start() {
        std::string why;
        const bool started = server.Start(Clones(), &why);
        EXPECT_TRUE(started) << why;
        setenv("DISPLAY", server.name().c_str(), 1);
        return started;
    }

    ScriptedXServer server;
    TempFolder runtime, config;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(CrtcSharing, SetWritesTheCrtcOnceUnderThePrimarysCharacterisationAndSaysSo) {
    const Gamma primary = AloneAt(kPrimaryProfile, {"set", "3400"});
    ASSERT_NE(primary, AloneAt(kFirstProfile, {"set", "3400"}));
    ASSERT_TRUE(Start());

    const cli::ToolRun text = cli::RunTool({"set", "3400"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(server.GammaWrites(kShared), 1);
    EXPECT_EQ(server.GammaWrites(kAlone), 1);
    EXPECT_EQ(server.CrtcGamma(kShared), primary);
    EXPECT_EQ(Count(text.out, "eDP-1 (CRTC"), 1u) << text.out;
    EXPECT_EQ(Count(text.out, "HDMI-1 (CRTC"), 0u) << text.out;
    EXPECT_EQ(Count(text.out, "also drives HDMI-1, characterised otherwise: the CRTC takes eDP-1's"), 1u)
        << text.out;

    const cli::ToolRun json = cli::RunTool({"set", "3400", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(server.GammaWrites(kShared), 2);
    const cli::JsonValue doc = cli::ParseJson(json.out);
    ASSERT_EQ(doc["outputs"].items.size(), 2u) << json.out;
    const cli::JsonValue& shared = doc["outputs"][0];
    EXPECT_EQ(shared["name"].text, "eDP-1");
    ASSERT_EQ(shared["sharesCrtcWith"].items.size(), 1u);
    EXPECT_EQ(shared["sharesCrtcWith"][0].text, "HDMI-1");
    EXPECT_EQ(shared["crtcCharacterisedBy"].text, "eDP-1");
    EXPECT_EQ(doc["outputs"][1]["name"].text, "DP-2");
    EXPECT_TRUE(doc["outputs"][1]["sharesCrtcWith"].items.empty());

    // reset likewise: one write, the primary's calibration.
    const Gamma calibration = AloneAt(kPrimaryProfile, {"reset"});
    setenv("DISPLAY", server.name().c_str(), 1);
    const cli::ToolRun reset = cli::RunTool({"reset"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
    EXPECT_EQ(server.GammaWrites(kShared), 3);
    EXPECT_EQ(server.CrtcGamma(kShared), calibration);

    // outputs lists both clones, each saying what it shares.
    const cli::JsonValue listed = cli::ParseJson(cli::RunTool({"outputs", "--json"}).out);
    ASSERT_EQ(listed["outputs"].items.size(), 3u);
    EXPECT_EQ(listed["outputs"][0]["name"].text, "HDMI-1");
    EXPECT_EQ(listed["outputs"][0]["sharesCrtcWith"][0].text, "eDP-1");
    EXPECT_EQ(listed["outputs"][0]["crtcCharacterisedBy"].text, "eDP-1");
}

// --output naming the clone that is not primary: its characterisation, and
// still one write.
TEST_F(CrtcSharing, TheNamedCloneCharacterisesTheCrtcWhenTheOtherIsLeftOut) {
    const Gamma first = AloneAt(kFirstProfile, {"set", "3400"});
    ASSERT_TRUE(Start());
    const cli::ToolRun run = cli::RunTool({"set", "3400", "--output", "HDMI-1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.GammaWrites(kShared), 1);
    EXPECT_EQ(server.GammaWrites(kAlone), 0);
    EXPECT_EQ(server.CrtcGamma(kShared), first);
}

TEST_F(CrtcSharing, RunKeepsTheSharedCrtcUnderOneRampWithoutFlipping) {
    const Gamma night = AloneAt(kPrimaryProfile, {"set", "3400"});
    ASSERT_TRUE(Start());
    RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z", "--temperatures",
                     "6500:3400", "--fade", "0.3"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return server.CrtcGamma(kShared) == night; }))
        << run.Err();
    // Past two read-backs: nothing more is written, and the ramp stays.
    const int writes = server.GammaWrites(kShared);
    for (int i = 0; i < 45; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(server.CrtcGamma(kShared), night) << "after " << i * 100 << " ms\n" << run.Err();
    }
    EXPECT_EQ(server.GammaWrites(kShared), writes) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    const std::string err = run.Err();
    EXPECT_EQ(err.find("put back"), std::string::npos) << err;
    EXPECT_EQ(Count(err, "eDP-1: its CRTC " + std::to_string(kShared) + " also drives HDMI-1"), 1u) << err;
    // What the CRTC held at start (the identity) is back.
    Gamma identity;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) identity.plane[c].push_back(uint16_t(i * 65535 / 255));
    }
    EXPECT_EQ(server.CrtcGamma(kShared), identity);
}

}  // namespace
