// A Wayland display the tool cannot work on: a compositor no route reaches,
// one that goes away while set or run holds its ramps, one that does not
// exist, one that never answers. Each is one line and exit 1 (outputs on a
// compositor without a route lists it and says what is missing, exit 0).
#include <signal.h>

#include <gtest/gtest.h>

#include "support/wayland/silent_socket.h"
#include "wayland_tool/wayland_tool_session.h"

namespace ambrel_wayland_tool_test {
namespace {

using ambrel_cli_test::JsonValue;

TEST(WaylandUnreachable, ACompositorWithoutARouteIsNamedWithWhatItLacks) {
    WaylandSession session;
    TestCompositorSpec spec;
    spec.gammaControl = false;
    spec.outputs = {Output("DP-1", 256)};
    TestCompositor compositor(spec);
    session.Use(compositor);

    const ToolRun outputs = RunWithin({"outputs", "--json"});
    ASSERT_EQ(outputs.exitCode, 0) << outputs.err;
    const JsonValue doc = outputs.Json();
    EXPECT_EQ(doc["session"].String(), "wayland");
    ASSERT_FALSE(doc["noRoute"].IsNull());
    EXPECT_NE(doc["noRoute"].String().find("zwlr_gamma_control_manager_v1"), std::string::npos);
    ASSERT_EQ(doc["outputs"].items.size(), 1u);
    EXPECT_EQ(doc["outputs"][0]["name"].String(), "DP-1");
    EXPECT_EQ(doc["outputs"][0]["route"].String(), "none");

    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "3400"}, NightRun()}) {
        const ToolRun r = RunWithin(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        ASSERT_EQ(r.ErrLines().size(), 1u) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("no route reaches the Wayland display " + compositor.socketName()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(" yet: "), std::string::npos) << r.err;
    }
}

TEST(WaylandUnreachable, ACompositorThatGoesAwayEndsTheHoldInOneLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"set", {"set", "3400"}}, {"run", NightRun()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaylandSession session;
        TestCompositorSpec spec;
        spec.outputs = {Output("DP-1", 1024)};
        TestCompositor compositor(spec);
        session.Use(compositor);
        ToolProcess tool(c.args);
        ASSERT_TRUE(Eventually(kToolDeadline, [&] { return ShowsRamp(compositor, "DP-1", DefaultsAt(3400, 1024)); }))
            << tool.Err();
        // run says what it keeps on its way; only what comes after is the end.
        const size_t before = tool.ErrLines().size();
        compositor.Stop();
        EXPECT_EQ(tool.Wait(), 1) << tool.Err();
        const std::vector<std::string> lines = tool.ErrLines();
        ASSERT_EQ(lines.size(), before + 1) << tool.Err();
        EXPECT_NE(lines.back().find("went away"), std::string::npos) << lines.back();
    }
}

TEST(WaylandUnreachable, NoCompositorThereOrOneThatNeverAnswersIsOneLine) {
    ambrel_test::SilentSocket silent;
    ambrel_test::TempFolder empty;
    struct Case {
        const char* what;
        std::string display;
    } cases[] = {{"no such socket", empty.At("wayland-9")}, {"a silent socket", silent.path()}};
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"outputs"}, std::vector<std::string>{"set", "3400"}, NightRun()}) {
            SCOPED_TRACE(std::string(c.what) + ", " + args[0]);
            WaylandSession session;
            session.Set("WAYLAND_DISPLAY", c.display);
            const auto start = std::chrono::steady_clock::now();
            const ToolRun r = RunWithin(args);
            // Every wait on the compositor is 5 s at most; 10 s for a loaded machine.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.ErrLines().size(), 1u) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

}  // namespace
}  // namespace ambrel_wayland_tool_test
