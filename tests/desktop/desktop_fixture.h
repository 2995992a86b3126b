// The desktop suites' fixture: a desktop session (Xorg, the two buses,
// colord, mutter) of its own for every test, which starts in well under a
// second here, so no test sees what another left in colord or on the CRTC;
// its environment is the test's, so that the tool and the test's own calls
// reach the same session. Every test skips with
// the reason when a piece is not installed, and fails then when the run
// requires the X tests (scripts/test.sh).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "desktop/desktop_session.h"

namespace ambrel_desktop_test {

class DesktopSuite : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<DesktopSession> session;
};

// Polls until ready() holds or the time is up; whether it held.
bool Eventually(const std::function<bool()>& ready,
                std::chrono::milliseconds within = std::chrono::milliseconds(5000));

}  // namespace ambrel_desktop_test
