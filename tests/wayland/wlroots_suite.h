// The suite's fixture: a fresh headless compositor for each test (sway from
// the host, or what AMBREL_WAYLAND_COMPOSITOR and AMBREL_WAYLAND_ROOT name:
// sway or labwc in a chroot), the gamma shim preloaded unless a test asks
// for the control run, and the tool run in its session as a person runs it.
// Without the compositor the tests skip, and fail instead when
// AMBREL_WAYLAND_TESTS_REQUIRED is set.
//   AMBREL_WAYLAND_COMPOSITOR  sway (default) or labwc
//   AMBREL_WAYLAND_ROOT        a chroot that holds it ("" for the host's)
//   AMBREL_GAMMA_SHIM          a shim built for that compositor's wlroots
//                              (default: the one built here, for the host's)
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "wayland/gamma_records.h"
#include "wayland/headless_compositor.h"
#include "wayland/staged_tool.h"
#include "wayland/user_process.h"

namespace ambrel_wayland_test {

class WlrootsSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts this test's compositor, with the shim or without it; a fatal
    // failure when it does not come up.
    void StartCompositor(bool withShim = true);
    const std::string& program() const { return choice_.program; }

    ambrel_cli_test::ToolRun Tool(const std::vector<std::string>& args);
    std::unique_ptr<UserProgram> StartTool(const std::vector<std::string>& args);
    GammaRecord Record(const std::string& output) const;

    static CompositorUser user_;
    static StagedTool* tool_;
    static std::string setUpFailure_;
    CompositorChoice choice_;
    std::unique_ptr<HeadlessCompositor> compositor_;
};

}  // namespace ambrel_wayland_test
