// The GNOME on Wayland suites' fixture: a session of its own for every test
// (about a second to start), its environment the test's, so that the tool
// and the test's own calls reach the same session. Every test skips with the
// reason when a piece is not installed, and fails then when the run requires
// the X tests (scripts/test.sh).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gnome_wayland/gnome_wayland_session.h"

namespace ambrel_gnome_wayland_test {

// The reason a session cannot run here, after failing the test when the run
// requires it; "" when it can.
std::string SessionUnavailable();

class GnomeWaylandSuite : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs once the buses and colord are up, before the compositor starts.
    virtual void BeforeCompositor() {}

    std::unique_ptr<GnomeWaylandSession> session;
};

}  // namespace ambrel_gnome_wayland_test
