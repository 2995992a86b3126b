// ambrel run on a wlroots-like compositor: the night ramp on each output at
// its own size for the run's life, the calibration on SIGUSR1 and the
// schedule again on ambrel toggle, an output added meanwhile given its ramp,
// one removed forgotten, status naming the run, and SIGTERM giving every
// control back.
#include <signal.h>

#include <gtest/gtest.h>

#include "wayland_tool/wayland_tool_session.h"

namespace ambrel_wayland_tool_test {
namespace {

using ambrel_cli_test::JsonValue;

TEST(WaylandRun, HoldsTheNightRampThroughToggleHotplugAndStop) {
    WaylandSession session;
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 256), Output("DP-2", 1024)};
    TestCompositor compositor(spec);
    session.Use(compositor);
    ToolProcess run(NightRun());
    ASSERT_TRUE(Eventually(kToolDeadline, [&] {
        return (TablesOf(compositor, "DP-1") > 0 && TablesOf(compositor, "DP-2") > 0) || !run.Running();
    })) << run.Err();
    ASSERT_TRUE(run.Running()) << run.Err();
    EXPECT_TRUE(ShowsRamp(compositor, "DP-1", DefaultsAt(3400, 256)));
    EXPECT_TRUE(ShowsRamp(compositor, "DP-2", DefaultsAt(3400, 1024)));

    // status names the run, its display and its outputs' route.
    ToolRun status;
    ASSERT_TRUE(Eventually(kToolDeadline, [&] {
        status = RunWithin({"status", "--json"});
        return status.exitCode == 0;
    })) << status.err;
    const JsonValue doc = status.Json();
    EXPECT_EQ(doc["pid"].Number(), run.pid());
    EXPECT_EQ(doc["display"].String(), compositor.socketName());
    EXPECT_EQ(doc["period"].String(), "night");
    ASSERT_EQ(doc["outputs"].items.size(), 2u) << status.out;
    for (const JsonValue& o : doc["outputs"].items) EXPECT_EQ(o["route"].String(), "wlroots") << status.out;

    // The defaults' calibration is the identity.
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Eventually(kToolDeadline, [&] {
        return ShowsRamp(compositor, "DP-1", IdentityAt(256)) && ShowsRamp(compositor, "DP-2", IdentityAt(1024));
    })) << ShowsRamp(compositor, "DP-2", IdentityAt(1024)) << run.Err();
    const ToolRun toggle = RunWithin({"toggle"});
    EXPECT_EQ(toggle.exitCode, 0) << toggle.err;
    EXPECT_TRUE(Eventually(kToolDeadline, [&] { return ShowsRamp(compositor, "DP-2", DefaultsAt(3400, 1024)); }))
        << ShowsRamp(compositor, "DP-2", DefaultsAt(3400, 1024));

    // Within 5 s of its arrival, as for a CRTC lit on X.
    compositor.AddOutput(Output("HDMI-A-1", 4096));
    const auto added = std::chrono::steady_clock::now();
    EXPECT_TRUE(Eventually(std::chrono::seconds(5), [&] {
        return ShowsRamp(compositor, "HDMI-A-1", DefaultsAt(3400, 4096));
    })) << ShowsRamp(compositor, "HDMI-A-1", DefaultsAt(3400, 4096)) << run.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - added, std::chrono::seconds(5));

    compositor.RemoveOutput("DP-1");
    EXPECT_TRUE(Eventually(std::chrono::seconds(5), [&] {
        const ToolRun s = RunWithin({"status", "--json"});
        return s.exitCode == 0 && s.Json()["outputs"].items.size() == 2u;
    }));
    EXPECT_TRUE(run.Running()) << run.Err();

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    for (const char* name : {"DP-2", "HDMI-A-1"}) {
        EXPECT_FALSE(compositor.ControlHeld(name)) << name;
        EXPECT_EQ(compositor.Restores(name), 1) << name;
    }
    // The removed output is forgotten, said once, and never written to again.
    int dp1Lines = 0;
    for (const std::string& line : run.ErrLines()) {
        if (line.find("DP-1") == std::string::npos) continue;
        ++dp1Lines;
        EXPECT_TRUE(line.find("DP-1 (gamma size 256") != std::string::npos ||
                    line == "ambrel run: DP-1 went dark or away: forgotten")
            << line;
    }
    EXPECT_EQ(dp1Lines, 2) << run.Err();
    EXPECT_NE(RunWithin({"status"}).exitCode, 0);
}

}  // namespace
}  // namespace ambrel_wayland_tool_test
