// `ambrel outputs` on a real wlroots compositor, and the control run: the
// same compositor without the gamma shim, whose headless outputs refuse
// gamma, so a suite whose shim stopped working fails here instead of
// passing on tables that never reached an output.
#include <string>

#include "wayland/expected_ramps.h"
#include "wayland/wlroots_suite.h"

namespace ambrel_wayland_test {
namespace {

using namespace std::chrono_literals;

// The line of the text that names the output, "" when none does.
std::string LineNaming(const std::string& text, const std::string& name) {
    size_t at = text.find(name);
    if (at == std::string::npos) return "";
    const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

using WlrootsOutputs = WlrootsSuite;

TEST_F(WlrootsOutputs, ListsEachHeadlessOutputWithItsGammaSizeOnTheWlrootsRoute) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    const ambrel_cli_test::ToolRun json = Tool({"outputs", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const ambrel_cli_test::JsonValue listed = json.Json();
    EXPECT_TRUE(listed["error"].IsNull()) << json.out;
    ASSERT_EQ(listed["outputs"].items.size(), kHeadlessOutputs.size()) << json.out;
    for (const HeadlessOutput& want : kHeadlessOutputs) {
        bool found = false;
        for (const ambrel_cli_test::JsonValue& output : listed["outputs"].items) {
            if (output["name"].String() != want.name) continue;
            found = true;
            EXPECT_EQ(output["gammaSize"].Number(), want.gammaSize) << want.name;
            EXPECT_EQ(output["route"].String(), "wlroots") << want.name;
        }
        EXPECT_TRUE(found) << want.name << " is not listed: " << json.out;
    }

    const ambrel_cli_test::ToolRun text = Tool({"outputs"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const HeadlessOutput& want : kHeadlessOutputs) {
        const std::string line = LineNaming(text.out, want.name);
        EXPECT_NE(line.find(std::to_string(want.gammaSize)), std::string::npos) << text.out;
    }
    // Listing takes each output's gamma control and lets it go unused (the
    // compositor may commit a reset then), never with a table.
    for (const HeadlessOutput& want : kHeadlessOutputs) {
        EXPECT_NE(Record(want.name).kind, GammaRecord::kTable) << want.name;
    }
}

using WlrootsControl = WlrootsSuite;

TEST_F(WlrootsControl, WithoutTheShimEveryOutputsGammaControlFailsAndSetSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor(/*withShim=*/false));
    const ambrel_cli_test::ToolRun json = Tool({"outputs", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const ambrel_cli_test::JsonValue listed = json.Json();
    ASSERT_EQ(listed["outputs"].items.size(), kHeadlessOutputs.size()) << json.out;
    for (const ambrel_cli_test::JsonValue& output : listed["outputs"].items) {
        EXPECT_EQ(output["gammaSize"].Number(), 0) << json.out;
        ASSERT_TRUE(output.Has("gammaError")) << json.out;
        EXPECT_NE(output["gammaError"].String().find("gamma control"), std::string::npos) << json.out;
    }
    // The text says it under each output's name.
    const ambrel_cli_test::ToolRun text = Tool({"outputs"});
    for (size_t i = 0; i < kHeadlessOutputs.size(); ++i) {
        const size_t from = text.out.find(kHeadlessOutputs[i].name + " ");
        const size_t to = i + 1 < kHeadlessOutputs.size() ? text.out.find(kHeadlessOutputs[i + 1].name + " ")
                                                         : std::string::npos;
        ASSERT_NE(from, std::string::npos) << text.out;
        const std::string block = text.out.substr(from, to == std::string::npos ? to : to - from);
        EXPECT_NE(block.find("refused the gamma control"), std::string::npos) << block;
    }

    const ambrel_cli_test::ToolRun set = Tool({"set", "3400"});
    EXPECT_EQ(set.exitCode, 1) << set.out << set.err;
    for (const HeadlessOutput& output : kHeadlessOutputs) {
        EXPECT_NE(set.err.find(output.name), std::string::npos) << output.name << " in: " << set.err;
    }
}

}  // namespace
}  // namespace ambrel_wayland_test
