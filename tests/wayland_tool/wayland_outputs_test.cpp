// ambrel outputs on a wlroots-like compositor: each output as the
// compositor names it, its gamma size from its control, route wlroots, and
// an output whose control is refused listed with the reason.
#include <gtest/gtest.h>

#include "wayland_tool/wayland_tool_session.h"

namespace ambrel_wayland_tool_test {
namespace {

using ambrel_cli_test::JsonValue;

const JsonValue* Named(const JsonValue& outputs, const std::string& name) {
    for (const JsonValue& o : outputs.items) {
        if (o["name"].String() == name) return &o;
    }
    return nullptr;
}

TEST(WaylandOutputs, EachOutputWithItsSizeRouteAndPanel) {
    WaylandSession session;
    TestCompositorSpec spec;
    spec.outputs = {Output("DP-1", 256), Output("DP-2", 1024), Output("HDMI-A-1", 4096), Output("eDP-1", 256)};
    spec.outputs[1].make = "Maker B";
    spec.outputs[1].model = "Model 27";
    spec.outputs[3].refuseGamma = true;
    TestCompositor compositor(spec);
    session.Use(compositor);

    const ToolRun json = RunWithin({"outputs", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue doc = json.Json();
    EXPECT_EQ(doc["session"].String(), "wlroots");
    EXPECT_EQ(doc["display"].String(), compositor.socketName());
    EXPECT_TRUE(doc["noRoute"].IsNull());
    // The compositor is this test process.
    EXPECT_FALSE(doc["compositor"].IsNull());
    ASSERT_EQ(doc["outputs"].items.size(), 4u) << json.out;
    const struct {
        const char* name;
        int gammaSize;
        const char* make;
        const char* model;
    } want[] = {{"DP-1", 256, "Ambrel Test", "Panel"},
                {"DP-2", 1024, "Maker B", "Model 27"},
                {"HDMI-A-1", 4096, "Ambrel Test", "Panel"}};
    for (const auto& w : want) {
        const JsonValue* o = Named(doc["outputs"], w.name);
        ASSERT_NE(o, nullptr) << w.name << " not listed: " << json.out;
        EXPECT_EQ((*o)["gammaSize"].Number(), w.gammaSize) << w.name;
        EXPECT_EQ((*o)["route"].String(), "wlroots") << w.name;
        EXPECT_EQ((*o)["make"].String(), w.make) << w.name;
        EXPECT_EQ((*o)["model"].String(), w.model) << w.name;
        EXPECT_TRUE((*o)["gammaError"].IsNull()) << w.name;
        EXPECT_EQ((*o)["profile"]["source"].String(), "defaults") << w.name;
    }
    const JsonValue* refused = Named(doc["outputs"], "eDP-1");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ((*refused)["gammaSize"].Number(), 0);
    EXPECT_FALSE((*refused)["gammaError"].IsNull()) << json.out;

    const ToolRun text = RunWithin({"outputs"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("4 lit outputs"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("HDMI-A-1"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("route: wlroots"), std::string::npos) << text.out;
    // The refused control is said on the output's own line.
    const std::string gammaLine = "  gamma: " + (*refused)["gammaError"].String();
    EXPECT_NE(text.out.find(gammaLine), std::string::npos) << text.out;
    // Listing takes the controls only for a moment: nothing is written.
    EXPECT_TRUE(compositor.ReceivedTables().empty());
    EXPECT_FALSE(compositor.ControlHeld("DP-1"));
}

TEST(WaylandOutputs, NamedByOutputThenXdgOutputThenNumber) {
    struct Case {
        uint32_t outputVersion;
        uint32_t xdgVersion;
        const char* name;  // null: made from the registry's number
    } cases[] = {{4, 0, "DP-3"}, {3, 2, "xdg-DP-3"}, {3, 0, nullptr}};
    for (const Case& c : cases) {
        const std::string what = "wl_output " + std::to_string(c.outputVersion) + ", xdg-output " +
                                 std::to_string(c.xdgVersion);
        WaylandSession session;
        TestCompositorSpec spec;
        spec.outputVersion = c.outputVersion;
        spec.xdgOutputVersion = c.xdgVersion;
        spec.outputs = {Output("DP-3", 1024)};
        spec.outputs[0].xdgName = "xdg-DP-3";
        TestCompositor compositor(spec);
        session.Use(compositor);
        const ToolRun run = RunWithin({"outputs", "--json"});
        ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err;
        const JsonValue doc = run.Json();
        ASSERT_EQ(doc["outputs"].items.size(), 1u) << what;
        const std::string name = doc["outputs"][0]["name"].String();
        if (c.name != nullptr) {
            EXPECT_EQ(name, c.name) << what;
        } else {
            EXPECT_EQ(name.rfind("wl_output-", 0), 0u) << what << ": " << name;
        }
        EXPECT_EQ(doc["outputs"][0]["gammaSize"].Number(), 1024) << what;
        EXPECT_EQ(doc["outputs"][0]["route"].String(), "wlroots") << what;
    }
}

}  // namespace
}  // namespace ambrel_wayland_tool_test
