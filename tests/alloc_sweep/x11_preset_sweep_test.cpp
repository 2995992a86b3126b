// The presets' and the reset's sweep on a real X server (the X suite's Xorg
// with the dummy driver): Xlib's and the gamma server's allocations fail in
// turn as well. Leaks inside libxcb are its own (x11_lsan_suppressions.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "alloc_sweep/preset_sweep.h"
#include "support/x11/xorg_server.h"

namespace {

using ambrel_x11_test::XorgServer;

TEST(X11PresetSweep, EveryFailedAllocationEndsInAnAllowedResult) {
    if (!XorgServer::Installed()) {
        // scripts/test.sh installs Xorg and asks for the X tests to run.
        if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
            FAIL() << "Xorg or its dummy video driver is not installed";
        }
        GTEST_SKIP() << "Xorg or its dummy video driver is not installed";
    }
    // Held by pointer and stopped here: the sweep's children end with exit(),
    // which must not stop the server with them.
    auto* server = new XorgServer();
    std::string why;
    if (!server->Start(&why)) {
        delete server;
        FAIL() << why;
    }
    setenv("DISPLAY", server->name().c_str(), 1);
    ambrel_test::ExpectSweptPresets("Xorg");
    unsetenv("DISPLAY");
    delete server;
}

}  // namespace
