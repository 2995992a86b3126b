#include "gnome_wayland/gnome_wayland_fixture.h"

#include <cstdlib>

namespace ambrel_gnome_wayland_test {

std::string SessionUnavailable() {
    const std::string missing = GnomeWaylandSession::Missing();
    // scripts/test.sh installs the session's programs and asks for the X tests.
    if (!missing.empty() && std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
        ADD_FAILURE() << "the GNOME on Wayland session needs " << missing;
    }
    return missing;
}

void GnomeWaylandSuite::SetUp() {
    const std::string missing = SessionUnavailable();
    if (!missing.empty()) GTEST_SKIP() << "the GNOME on Wayland session needs " << missing;
    session = std::make_unique<GnomeWaylandSession>();
    std::string why;
    ASSERT_TRUE(session->StartServices(&why)) << why;
    ::unsetenv("DISPLAY");
    for (const auto& [key, value] : session->environment()) ::setenv(key.c_str(), value.c_str(), 1);
    BeforeCompositor();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session->StartCompositor(&why)) << why;
}

void GnomeWaylandSuite::TearDown() { session.reset(); }

}  // namespace ambrel_gnome_wayland_test
