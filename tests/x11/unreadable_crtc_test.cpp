// A CRTC whose ramp cannot be read when run starts (the server refuses
// GetCrtcGamma, or answers with planes of another size than the CRTC's
// gamma size) cannot be put back as it was: run says so at start, does not
// take the failed read-backs for another program's ramp, names it at stop
// and exits 1. The other CRTC gets back what it held.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/running_tool.h"
#include "support/temp_folder.h"
#include "x11/scripted_x_server.h"

using namespace ambrel_x11_test;
using ambrel_test::TempFolder;

namespace {

constexpr uint32_t kHealthy = 0x41, kBroken = 0x42;

Gamma Marker(int size) {
    Gamma g;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < size; ++i) g.plane[c].push_back(uint16_t((i * 37 + c * 1000) % 65536));
    }
    return g;
}

TEST(UnreadableCrtc, RunSaysItAtStartNamesItAtStopAndExits1) {
    const struct {
        const char* what;
        bool refuse;
        int replySize;
    } cases[] = {
        {"GetCrtcGamma refused", true, -1},
        {"planes of another size", false, 100},
        {"no planes at all", false, 0},
    };
    TempFolder runtime, config;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("TZ", "UTC", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedScreen s;
        s.crtcs = {{kHealthy, 256}, {kBroken, 256, c.refuse, c.replySize}};
        s.outputs = {{0x51, "DUMMY0", kHealthy, true, ""}, {0x52, "DUMMY1", kBroken, true, ""}};
        ScriptedXServer server;
        std::string why;
        ASSERT_TRUE(server.Start(s, &why)) << why;
        setenv("DISPLAY", server.name().c_str(), 1);
        server.SetCrtcGamma(kHealthy, Marker(256));
        const int before = server.GammaWrites(kBroken);

        RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z", "--temperatures",
                         "6500:3400", "--fade", "0.2"});
        ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
            return run.Err().find("DUMMY1: what its CRTC held could not be read") != std::string::npos;
        })) << run.Err();
        EXPECT_NE(run.Err().find("it will not be restored at stop"), std::string::npos) << run.Err();
        // Two read-backs: none of them is taken for another program's ramp.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const int settled = server.GammaWrites(kBroken);
        EXPECT_GT(settled, before);
        std::this_thread::sleep_for(std::chrono::milliseconds(4200));
        EXPECT_EQ(server.GammaWrites(kBroken), settled) << run.Err();
        EXPECT_EQ(run.Err().find("put back"), std::string::npos) << run.Err();

        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 1) << run.Err();
        const std::string err = run.Err();
        const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_NE(last.find("DUMMY1: not restored"), std::string::npos) << err;
        EXPECT_EQ(server.CrtcGamma(kHealthy), Marker(256));
    }
}

}  // namespace
