#include "desktop/desktop_fixture.h"

#include <cstdlib>
#include <thread>

namespace ambrel_desktop_test {

DesktopSession* DesktopSuite::session = nullptr;
std::string DesktopSuite::startFailure;

void DesktopSuite::SetUpTestSuite() {
    startFailure.clear();
    if (!DesktopSession::Missing().empty()) return;
    session = new DesktopSession();
    if (!session->Start(&startFailure)) {
        delete session;
        session = nullptr;
        if (startFailure.empty()) startFailure = "the desktop session did not start";
    }
}

void DesktopSuite::TearDownTestSuite() {
    delete session;  // stops it
    session = nullptr;
}

void DesktopSuite::SetUp() {
    const std::string missing = DesktopSession::Missing();
    if (!missing.empty()) {
        // scripts/test.sh installs the session's programs and asks for the X tests.
        if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
            FAIL() << "the desktop session needs " << missing;
        }
        GTEST_SKIP() << "the desktop session needs " << missing;
    }
    ASSERT_NE(session, nullptr) << startFailure;
    for (const auto& [key, value] : session->environment()) setenv(key.c_str(), value.c_str(), 1);
}

bool Eventually(const std::function<bool()>& ready, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace ambrel_desktop_test
