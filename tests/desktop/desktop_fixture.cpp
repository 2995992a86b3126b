#include "desktop/desktop_fixture.h"

#include <cstdlib>
#include <thread>

namespace ambrel_desktop_test {

void DesktopSuite::SetUp() {
    const std::string missing = DesktopSession::Missing();
    if (!missing.empty()) {
        // scripts/test.sh installs the session's programs and asks for the X tests.
        if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
            FAIL() << "the desktop session needs " << missing;
        }
        GTEST_SKIP() << "the desktop session needs " << missing;
    }
    session = std::make_unique<DesktopSession>();
    std::string why;
    ASSERT_TRUE(session->Start(&why)) << why;
    for (const auto& [key, value] : session->environment()) setenv(key.c_str(), value.c_str(), 1);
}

void DesktopSuite::TearDown() { session.reset(); }

bool Eventually(const std::function<bool()>& ready, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace ambrel_desktop_test
