// An output's name comes from wl_output (version 4), else from xdg-output
// (version 2 or later), else it is made from the registry's number.
#include <gtest/gtest.h>

#include "compositor/wayland_display.h"
#include "support/wayland/scoped_environment.h"
#include "support/wayland/test_compositor.h"

namespace {

using ambrel_platform::WaylandDisplay;
using ambrel_platform::WaylandOutput;

TEST(WaylandOutputNames, FromOutputThenXdgOutputThenNumber) {
    struct Case {
        uint32_t outputVersion;
        uint32_t xdgVersion;
        const char* name;         // expected; null for "wl_output-<global>"
        const char* description;  // expected
    };
    const Case cases[] = {
        {4, 0, "eDP-1", "Built-in panel"},
        {4, 3, "eDP-1", "Built-in panel"},      // wl_output's own wins over xdg-output's
        {3, 2, "xdg-eDP-1", "Built-in panel"},  // xdg-output's
        {3, 3, "xdg-eDP-1", "Built-in panel"},
        {3, 1, nullptr, ""},                    // xdg-output 1 has no names
        {3, 0, nullptr, ""},
        {2, 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        const std::string what =
            "wl_output " + std::to_string(c.outputVersion) + ", xdg-output " + std::to_string(c.xdgVersion);
        ambrel_test::TestCompositorSpec spec;
        spec.outputVersion = c.outputVersion;
        spec.xdgOutputVersion = c.xdgVersion;
        ambrel_test::TestOutputSpec output;
        output.name = "eDP-1";
        output.xdgName = "xdg-eDP-1";
        output.description = "Built-in panel";
        output.make = "Maker \x1b[31m";  // kept as sent: the caller escapes
        output.model = "Model 7";
        spec.outputs = {output};
        ambrel_test::TestCompositor compositor(spec);
        ambrel_test::ScopedEnvironment env;
        env.Set("WAYLAND_DISPLAY", compositor.socketPath());
        WaylandDisplay display;
        std::string why;
        ASSERT_TRUE(display.Connect(&why)) << what << ": " << why;
        const std::vector<WaylandOutput> outputs = display.outputs();
        ASSERT_EQ(outputs.size(), 1u) << what;
        const WaylandOutput& o = outputs[0];
        EXPECT_EQ(o.version, c.outputVersion) << what;
        if (c.name != nullptr) {
            EXPECT_EQ(o.name, c.name) << what;
            EXPECT_TRUE(o.named) << what;
        } else {
            EXPECT_EQ(o.name, "wl_output-" + std::to_string(o.global)) << what;
            EXPECT_FALSE(o.named) << what;
        }
        EXPECT_EQ(o.description, c.description) << what;
        EXPECT_EQ(o.make, "Maker \x1b[31m") << what;
        EXPECT_EQ(o.model, "Model 7") << what;
        ASSERT_NE(display.FindOutput(o.global), nullptr);
        EXPECT_EQ(display.FindOutput(o.global)->name, o.name);
    }
}

}  // namespace
