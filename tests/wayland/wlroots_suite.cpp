#include "wayland/wlroots_suite.h"

#include <cstdlib>
#include <iostream>

namespace ambrel_wayland_test {

CompositorUser WlrootsSuite::user_;
StagedTool* WlrootsSuite::tool_ = nullptr;
std::string WlrootsSuite::setUpFailure_;

namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

void WlrootsSuite::SetUpTestSuite() {
    setUpFailure_.clear();
    if (!SuiteUser(&user_, &setUpFailure_)) return;
    tool_ = new StagedTool;
    setUpFailure_ = tool_->failure();
}

void WlrootsSuite::TearDownTestSuite() {
    delete tool_;
    tool_ = nullptr;
}

void WlrootsSuite::SetUp() {
    choice_.program = Setting("AMBREL_WAYLAND_COMPOSITOR", "sway");
    choice_.root = Setting("AMBREL_WAYLAND_ROOT", "");
    choice_.shim = Setting("AMBREL_GAMMA_SHIM", AMBREL_GAMMA_SHIM_PATH_VALUE);
    if (!HeadlessCompositor::Installed(choice_)) {
        const std::string where = choice_.root.empty() ? "on this machine" : "in " + choice_.root;
        // scripts/test.sh installs sway and asks for these tests to run.
        if (std::getenv("AMBREL_WAYLAND_TESTS_REQUIRED") != nullptr) {
            FAIL() << choice_.program << " is not installed " << where;
        }
        GTEST_SKIP() << choice_.program << " is not installed " << where
                     << " (scripts/setup-wayland.sh installs sway)";
    }
    ASSERT_EQ(setUpFailure_, "");
}

void WlrootsSuite::TearDown() {
    if (compositor_ && HasFailure()) {
        std::cerr << "the compositor's log:\n" << compositor_->Log() << "\n";
    }
    compositor_.reset();
}

void WlrootsSuite::StartCompositor(bool withShim) {
    CompositorChoice choice = choice_;
    if (!withShim) choice.shim.clear();
    compositor_ = std::make_unique<HeadlessCompositor>(user_);
    std::string why;
    ASSERT_TRUE(compositor_->Start(choice, &why)) << why;
}

ambrel_cli_test::ToolRun WlrootsSuite::Tool(const std::vector<std::string>& args) {
    return RunAs(user_, tool_->In(*compositor_, args));
}

std::unique_ptr<UserProgram> WlrootsSuite::StartTool(const std::vector<std::string>& args) {
    return std::make_unique<UserProgram>(user_, tool_->In(*compositor_, args));
}

GammaRecord WlrootsSuite::Record(const std::string& output) const {
    return ReadGammaRecord(compositor_->records(), output);
}

}  // namespace ambrel_wayland_test
