// Connecting to the compositor WAYLAND_DISPLAY names: every way it can fail
// is said in one line, within the deadline, and what a compositor offers is
// listed for the caller to say what is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "cli/process_name.h"
#include "compositor/wayland_display.h"
#include "compositor/wayland_wait.h"
#include "support/wayland/scoped_environment.h"
#include "support/wayland/silent_socket.h"
#include "support/wayland/test_compositor.h"

namespace {

using ambrel_platform::WaylandDisplay;
using ambrel_test::ScopedEnvironment;
using ambrel_test::TestCompositor;
using ambrel_test::TestCompositorSpec;

TEST(WaylandConnect, FailsWithOneLineReason) {
    struct Case {
        const char* what;
        const char* display;  // null: unset
        const char* runtime;  // null: unset
        const char* reason;
    };
    const Case cases[] = {
        {"unset", nullptr, "/tmp", "no Wayland display: WAYLAND_DISPLAY is not set"},
        {"empty", "", "/tmp", "no Wayland display: WAYLAND_DISPLAY is not set"},
        {"name without runtime dir", "wayland-7", nullptr,
         "no Wayland display: WAYLAND_DISPLAY is wayland-7 but XDG_RUNTIME_DIR is not set"},
        {"absent path", "/nonexistent/wayland-9",
         nullptr, "no Wayland compositor at /nonexistent/wayland-9: No such file or directory"},
        {"absent name", "wayland-9", "/nonexistent",
         "no Wayland compositor at wayland-9 (/nonexistent/wayland-9): No such file or directory"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env;
        if (c.display) env.Set("WAYLAND_DISPLAY", c.display); else env.Unset("WAYLAND_DISPLAY");
        if (c.runtime) env.Set("XDG_RUNTIME_DIR", c.runtime); else env.Unset("XDG_RUNTIME_DIR");
        WaylandDisplay display;
        std::string why;
        EXPECT_FALSE(display.Connect(&why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
        EXPECT_FALSE(display.connected()) << c.what;
    }
}

TEST(WaylandConnect, SilentCompositorIsCutOffAtTheDeadline) {
    ambrel_test::SilentSocket silent;
    ScopedEnvironment env;
    env.Set("WAYLAND_DISPLAY", silent.path());
    WaylandDisplay display;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(display.Connect(&why));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(why, "the Wayland compositor at " + silent.path() + " does not answer");
    // The deadline, and not much more (a loaded machine's slack).
    EXPECT_GE(took, ambrel_platform::kWaylandAnswerDeadline);
    EXPECT_LT(took, ambrel_platform::kWaylandAnswerDeadline + std::chrono::seconds(2));
}

TEST(WaylandConnect, NameInRuntimeDirAndPeerNamed) {
    TestCompositorSpec spec;
    spec.outputs.push_back({});
    spec.outputs[0].name = "HDMI-A-1";
    TestCompositor compositor(spec);
    ScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", compositor.runtimeDir());
    env.Set("WAYLAND_DISPLAY", compositor.socketName());
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why)) << why;
    EXPECT_EQ(display.displayName(), compositor.socketName());
    // The compositor runs in this process, so its name is ours.
    const std::string self = ambrel_tool::ProcessName(::getpid());
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(display.compositorName(), self);
    EXPECT_EQ(display.Describe(), "the Wayland compositor (" + self + ")");
    ASSERT_EQ(display.outputs().size(), 1u);
}

TEST(WaylandConnect, ListsWhatIsOffered) {
    struct Case {
        bool gamma;
        uint32_t xdg;
    };
    for (const Case c : {Case{true, 3}, Case{false, 0}}) {
        TestCompositorSpec spec;
        spec.gammaControl = c.gamma;
        spec.xdgOutputVersion = c.xdg;
        spec.outputs.push_back({});
        spec.outputs[0].name = "DP-1";
        TestCompositor compositor(spec);
        ScopedEnvironment env;
        env.Set("WAYLAND_DISPLAY", compositor.socketPath());
        WaylandDisplay display;
        std::string why;
        ASSERT_TRUE(display.Connect(&why)) << why;
        EXPECT_TRUE(display.Offers(ambrel_platform::kWlOutputInterface));
        EXPECT_EQ(display.Offers(ambrel_platform::kGammaControlManagerInterface), c.gamma);
        EXPECT_EQ(display.Offers(ambrel_platform::kXdgOutputManagerInterface), c.xdg > 0);
        if (!c.gamma) {
            // Neither protocol: the outputs are still listed, no control can be had.
            EXPECT_EQ(display.outputs().size(), 1u);
            EXPECT_FALSE(display.TakeGammaControls(&why));
            EXPECT_EQ(why, display.Describe() + " does not offer zwlr_gamma_control_manager_v1");
            EXPECT_TRUE(display.connected());
        }
    }
}

}  // namespace
