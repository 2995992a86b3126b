// The desktop suites' fixture: one desktop session (Xorg, the two buses,
// colord, mutter) for the suite, its environment in every test, so that the
// tool and the test's own calls reach the same session. Every test skips with
// the reason when a piece is not installed, and fails then when the run
// requires the X tests (scripts/test.sh).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "desktop/desktop_session.h"

namespace ambrel_desktop_test {

class DesktopSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static DesktopSession* session;
    static std::string startFailure;
};

// Polls until ready() holds or the time is up; whether it held.
bool Eventually(const std::function<bool()>& ready,
                std::chrono::milliseconds within = std::chrono::milliseconds(3000));

}  // namespace ambrel_desktop_test
