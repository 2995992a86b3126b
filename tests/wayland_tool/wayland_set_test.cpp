// ambrel set on a wlroots-like compositor: the ramps go to each output at
// its own size and stay while set holds them in the foreground; a signal
// ends the hold (exit 0, the controls given back), a later set or a run
// takes over from it, a run holding the display is never ended by a set,
// and reset names the holder without writing.
#include <signal.h>

#include <gtest/gtest.h>

#include "wayland_tool/wayland_tool_session.h"

namespace ambrel_wayland_tool_test {
namespace {

using ambrel_cli_test::JsonValue;

const char kHolding[] = "the compositor keeps these ramps while ambrel runs";

TestCompositorSpec ThreeSizes() {
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 256), Output("DP-2", 1024), Output("HDMI-A-1", 4096)};
    return spec;
}

bool Holding(const ToolProcess& tool, bool onStderr = false) {
    return (onStderr ? tool.Err() : tool.Out()).find(kHolding) != std::string::npos;
}

TEST(WaylandSet, HoldsTheRampOfEachSizeUntilSignalled) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        WaylandSession session;
        const TestCompositorSpec spec = ThreeSizes();
        TestCompositor compositor(spec);
        session.Use(compositor);
        ToolProcess set({"set", "3400"});
        ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(set) || !set.Running(); }));
        ASSERT_TRUE(Holding(set)) << set.Out() << set.Err();
        for (const TestOutputSpec& o : spec.outputs) {
            EXPECT_TRUE(ShowsRamp(compositor, o.name, DefaultsAt(3400, static_cast<int>(o.gammaSize))));
            EXPECT_EQ(TablesOf(compositor, o.name), 1u) << o.name;
            EXPECT_TRUE(compositor.ControlHeld(o.name)) << o.name;
        }
        set.Signal(signal);
        EXPECT_EQ(set.Wait(), 0) << set.Err();
        EXPECT_EQ(set.Err(), "");
        for (const TestOutputSpec& o : spec.outputs) {
            EXPECT_FALSE(compositor.ControlHeld(o.name)) << o.name;
            EXPECT_EQ(compositor.Restores(o.name), 1) << o.name;
        }
    }
}

// --output NAME: the others' controls are given back at once, so that
// another program may take them while set or run holds this one.
TEST(WaylandSet, OnlyTheNamedOutputsControlIsHeld) {
    std::vector<std::string> run = NightRun();
    run.insert(run.end(), {"--output", "DP-2"});
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "3400", "--output", "DP-2"}, run}) {
        SCOPED_TRACE(args[0]);
        WaylandSession session;
        const TestCompositorSpec spec = ThreeSizes();
        TestCompositor compositor(spec);
        session.Use(compositor);
        ToolProcess tool(args);
        ASSERT_TRUE(Eventually(kToolDeadline, [&] {
            return ShowsRamp(compositor, "DP-2", DefaultsAt(3400, 1024)) || !tool.Running();
        })) << tool.Err();
        EXPECT_TRUE(compositor.ControlHeld("DP-2"));
        for (const char* other : {"DP-1", "HDMI-A-1"}) {
            EXPECT_FALSE(compositor.ControlHeld(other)) << other;
            EXPECT_EQ(TablesOf(compositor, other), 0u) << other;
            // Never even asked for: wlroots 0.15 would take it from its holder.
            EXPECT_EQ(compositor.Restores(other), 0) << other;
        }
        // One arriving meanwhile is left alone too.
        compositor.AddOutput(Output("DP-3", 256));
        EXPECT_TRUE(Eventually(std::chrono::seconds(2), [&] { return !compositor.ControlHeld("DP-3"); }));
        tool.Signal(SIGTERM);
        EXPECT_EQ(tool.Wait(), 0) << tool.Err();
        EXPECT_EQ(compositor.Restores("DP-2"), 1);
    }
}

TEST(WaylandSet, JsonKeepsStandardOutputOneDocument) {
    WaylandSession session;
    const TestCompositorSpec spec = ThreeSizes();
    TestCompositor compositor(spec);
    session.Use(compositor);
    ToolProcess set({"set", "3400", "--json"});
    ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(set, true) || !set.Running(); }));
    ASSERT_TRUE(Holding(set, true)) << set.Out() << set.Err();
    // The document is there to read while the ramps are held, not only at the end.
    EXPECT_TRUE(Eventually(std::chrono::seconds(2),
                           [&] { return set.Out().find("\"command\":\"set\"") != std::string::npos; }))
        << set.Out();
    set.Signal(SIGTERM);
    ASSERT_EQ(set.Wait(), 0) << set.Err();
    const JsonValue doc = ambrel_cli_test::ParseJson(set.Out());
    EXPECT_EQ(doc["route"].String(), "wlroots");
    EXPECT_TRUE(doc["error"].IsNull());
    ASSERT_EQ(doc["outputs"].items.size(), 3u);
    for (const JsonValue& o : doc["outputs"].items) EXPECT_TRUE(o["written"].Bool()) << o["name"].String();
    EXPECT_EQ(set.ErrLines().size(), 1u) << set.Err();
}

TEST(WaylandSet, ALaterSetTakesOver) {
    WaylandSession session;
    const TestCompositorSpec spec = ThreeSizes();
    TestCompositor compositor(spec);
    session.Use(compositor);
    ToolProcess first({"set", "3400"});
    ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(first) || !first.Running(); })) << first.Err();
    // The display named by its socket's whole path is the same display.
    setenv("WAYLAND_DISPLAY", compositor.socketPath().c_str(), 1);
    ToolProcess second({"set", "5000"});
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(second) || !second.Running(); }));
    ASSERT_TRUE(Holding(second)) << second.Out() << second.Err();
    for (const TestOutputSpec& o : spec.outputs) {
        EXPECT_TRUE(ShowsRamp(compositor, o.name, DefaultsAt(5000, static_cast<int>(o.gammaSize))));
        EXPECT_TRUE(compositor.ControlHeld(o.name)) << o.name;
    }
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), 0) << second.Err();
}

TEST(WaylandSet, ARunTakesOverFromASetButASetNeverFromARun) {
    WaylandSession session;
    const TestCompositorSpec spec = ThreeSizes();
    TestCompositor compositor(spec);
    session.Use(compositor);
    ToolProcess set({"set", "5000"});
    ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(set) || !set.Running(); })) << set.Err();
    ToolProcess run(NightRun());
    EXPECT_EQ(set.Wait(), 0) << set.Err();
    ASSERT_TRUE(Eventually(kToolDeadline, [&] {
        return ShowsRamp(compositor, "HDMI-A-1", DefaultsAt(3400, 4096)) || !run.Running();
    })) << run.Err();
    ASSERT_TRUE(run.Running()) << run.Err();

    const ToolRun refused = RunWithin({"set", "6500"});
    EXPECT_EQ(refused.exitCode, 1);
    ASSERT_EQ(refused.ErrLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find("ambrel run (process " + std::to_string(run.pid()) + ")"), std::string::npos)
        << refused.err;
    // The run keeps the display: nothing of 6500 K reached it.
    EXPECT_TRUE(ShowsRamp(compositor, "HDMI-A-1", DefaultsAt(3400, 4096)));
    EXPECT_TRUE(run.Running());
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Err();
}

TEST(WaylandReset, NamesTheHolderAndWritesNothing) {
    WaylandSession session;
    const TestCompositorSpec spec = ThreeSizes();
    TestCompositor compositor(spec);
    session.Use(compositor);

    const ToolRun idle = RunWithin({"reset"});
    EXPECT_EQ(idle.exitCode, 0) << idle.err;
    EXPECT_EQ(idle.out.find('\n'), idle.out.size() - 1) << idle.out;  // one line
    EXPECT_NE(idle.out.find("no ambrel holds them now"), std::string::npos) << idle.out;
    EXPECT_TRUE(compositor.ReceivedTables().empty());

    ToolProcess set({"set", "3400"});
    ASSERT_TRUE(Eventually(kToolDeadline, [&] { return Holding(set) || !set.Running(); })) << set.Err();
    const size_t tables = compositor.ReceivedTables().size();
    const ToolRun held = RunWithin({"reset"});
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_EQ(held.out.find('\n'), held.out.size() - 1) << held.out;
    EXPECT_NE(held.out.find("ambrel set (process " + std::to_string(set.pid()) + ")"), std::string::npos)
        << held.out;
    const ToolRun json = RunWithin({"reset", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.Json()["heldBy"]["pid"].Number(), set.pid());
    // Nothing written, and the set still holds what it put there.
    EXPECT_EQ(compositor.ReceivedTables().size(), tables);
    EXPECT_TRUE(ShowsRamp(compositor, "DP-2", DefaultsAt(3400, 1024)));
    EXPECT_TRUE(set.Running());
    set.Signal(SIGTERM);
    EXPECT_EQ(set.Wait(), 0) << set.Err();
}

TEST(WaylandSet, NoRuntimeFolderIsOneLine) {
    WaylandSession session;
    const TestCompositorSpec spec = ThreeSizes();
    TestCompositor compositor(spec);
    session.Set("WAYLAND_DISPLAY", compositor.socketPath());
    session.Unset("XDG_RUNTIME_DIR");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "3400"}, NightRun()}) {
        const ToolRun r = RunWithin(args);
        EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
        ASSERT_EQ(r.ErrLines().size(), 1u) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("XDG_RUNTIME_DIR is not set"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(compositor.ReceivedTables().empty());
}

}  // namespace
}  // namespace ambrel_wayland_tool_test
