// What a long-lived caller (run's loop) learns by polling the connection:
// outputs that come and go, and a compositor that dies under it.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "compositor/wayland_display.h"
#include "support/wayland/scoped_environment.h"
#include "support/wayland/test_compositor.h"

namespace {

using ambrel_platform::WaylandChange;
using ambrel_platform::WaylandChangeKind;
using ambrel_platform::WaylandDisplay;
using ambrel_platform::WaylandGamma;
using ambrel_platform::WaylandOutput;
using ambrel_test::TestCompositor;
using ambrel_test::TestCompositorSpec;
using ambrel_test::TestOutputSpec;

TestOutputSpec Output(const char* name, uint32_t gammaSize) {
    TestOutputSpec o;
    o.name = name;
    o.gammaSize = gammaSize;
    return o;
}

// The caller's loop: poll the fd (or not, when changes wait already), then
// dispatch, until `count` changes came or two seconds passed.
std::vector<WaylandChange> Changes(WaylandDisplay& display, size_t count) {
    std::vector<WaylandChange> changes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (changes.size() < count && std::chrono::steady_clock::now() < until) {
        if (!display.changesWaiting()) {
            pollfd watch{display.fd(), POLLIN, 0};
            if (::poll(&watch, 1, 100) <= 0) continue;
        }
        display.Dispatch(&changes);
    }
    return changes;
}

struct Connected {
    explicit Connected(const TestCompositorSpec& spec) : compositor(spec) {
        env.Set("WAYLAND_DISPLAY", compositor.socketPath());
        std::string why;
        connected = display.Connect(&why) && display.TakeGammaControls(&why);
        EXPECT_TRUE(connected) << why;
    }
    TestCompositor compositor;
    ambrel_test::ScopedEnvironment env;
    WaylandDisplay display;
    bool connected = false;
};

TEST(WaylandChanges, OutputsAddedAndRemovedWhileConnected) {
    TestCompositorSpec spec;
    spec.outputVersion = 3;
    spec.xdgOutputVersion = 2;  // the new output is named through xdg-output too
    spec.outputs = {Output("DP-1", 256)};
    Connected c(spec);
    ASSERT_TRUE(c.connected);

    c.compositor.AddOutput(Output("HDMI-A-1", 1024));
    std::vector<WaylandChange> changes = Changes(c.display, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, WaylandChangeKind::kOutputAdded);
    EXPECT_EQ(changes[0].output, "HDMI-A-1");
    const WaylandOutput* added = c.display.FindOutput(changes[0].global);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "HDMI-A-1");
    // Its control was taken with it, as for the first outputs.
    EXPECT_EQ(added->gamma, WaylandGamma::kHeld);
    EXPECT_EQ(added->gammaSize, 1024u);
    EXPECT_TRUE(c.compositor.ControlHeld("HDMI-A-1"));
    std::vector<uint16_t> planes[3];
    for (auto& p : planes) p.assign(1024, 0x1234);
    std::string why;
    EXPECT_TRUE(c.display.SetGamma(changes[0].global, planes, &why)) << why;

    const uint32_t first = c.display.outputs()[0].global;
    c.compositor.RemoveOutput("DP-1");
    changes = Changes(c.display, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, WaylandChangeKind::kOutputRemoved);
    EXPECT_EQ(changes[0].global, first);
    EXPECT_EQ(changes[0].output, "DP-1");
    EXPECT_EQ(c.display.FindOutput(first), nullptr);
    ASSERT_EQ(c.display.outputs().size(), 1u);
    EXPECT_FALSE(c.display.SetGamma(first, planes, &why));
    EXPECT_EQ(why, "the compositor has no output " + std::to_string(first) + " (any more)");

    // One that comes and goes between two looks is never announced.
    c.compositor.AddOutput(Output("DP-9", 256));
    c.compositor.RemoveOutput("DP-9");
    changes = Changes(c.display, 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(c.display.outputs().size(), 1u);
    EXPECT_TRUE(c.display.connected());
}

TEST(WaylandChanges, CompositorThatDiesIsSaidOnceWithItsName) {
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 256)};
    Connected c(spec);
    ASSERT_TRUE(c.connected);
    const uint32_t output = c.display.outputs()[0].global;
    c.compositor.Stop();

    std::vector<WaylandChange> changes = Changes(c.display, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, WaylandChangeKind::kConnectionLost);
    const std::string reason = c.display.Describe() + " went away";
    EXPECT_EQ(changes[0].reason, reason);
    EXPECT_NE(reason.find("(" + c.display.compositorName() + ")"), std::string::npos);
    EXPECT_TRUE(c.display.lost());
    EXPECT_FALSE(c.display.connected());

    changes.clear();
    c.display.Dispatch(&changes);
    EXPECT_TRUE(changes.empty());
    std::vector<uint16_t> planes[3];
    for (auto& p : planes) p.assign(256, 0);
    std::string why;
    EXPECT_FALSE(c.display.SetGamma(output, planes, &why));
    EXPECT_EQ(why, reason);
    EXPECT_FALSE(c.display.Release(output, &why));
    EXPECT_EQ(why, reason);
}

TEST(WaylandChanges, CompositorThatDiesDuringSetGammaIsSaid) {
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 256)};
    Connected c(spec);
    ASSERT_TRUE(c.connected);
    c.compositor.Stop();
    std::vector<uint16_t> planes[3];
    for (auto& p : planes) p.assign(256, 0);
    std::string why;
    EXPECT_FALSE(c.display.SetGamma(c.display.outputs()[0].global, planes, &why));
    EXPECT_EQ(why, c.display.Describe() + " went away");
    // And the loop hears of it too, once.
    const std::vector<WaylandChange> changes = Changes(c.display, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, WaylandChangeKind::kConnectionLost);
}

}  // namespace
