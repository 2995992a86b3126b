// The gamma shim on its own, through the tool's Wayland client in this
// process: the sizes it gives, the tables it records (exactly, per output),
// the reset when a control is given back, and the control run without it.
#include <cstdlib>
#include <string>

#include "compositor/wayland_display.h"
#include "wayland/expected_ramps.h"
#include "wayland/wlroots_suite.h"

namespace ambrel_wayland_test {
namespace {

using ambrel_platform::WaylandDisplay;
using ambrel_platform::WaylandGamma;
using ambrel_platform::WaylandOutput;

class GammaShim : public WlrootsSuite {
protected:
    // This process's own connection to the test's compositor.
    void Connect(WaylandDisplay* display) {
        setenv("WAYLAND_DISPLAY", (compositor_->runtimeDir() + "/" + compositor_->display()).c_str(), 1);
        std::string why;
        ASSERT_TRUE(display->Connect(&why)) << why;
        ASSERT_TRUE(display->TakeGammaControls(&why)) << why;
        ASSERT_EQ(display->outputs().size(), kHeadlessOutputs.size());
    }
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        WlrootsSuite::TearDown();
    }
};

// A table no ramp makes: each plane its own, not monotonic.
ambrel_x11_test::Gamma Marker(uint32_t size, int seed) {
    ambrel_x11_test::Gamma g;
    for (int c = 0; c < 3; ++c) {
        for (uint32_t i = 0; i < size; ++i) g.plane[c].push_back(uint16_t(i * 7919u + c * 4099u + seed * 31u));
    }
    return g;
}

TEST_F(GammaShim, GivesEachOutputItsSizeRecordsEachTableExactlyAndAResetOnRelease) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    WaylandDisplay display;
    ASSERT_NO_FATAL_FAILURE(Connect(&display));
    std::string why;
    for (const HeadlessOutput& want : kHeadlessOutputs) {
        const WaylandOutput* output = nullptr;
        for (const WaylandOutput& o : display.outputs()) {
            if (o.name == want.name) output = display.FindOutput(o.global);
        }
        ASSERT_NE(output, nullptr) << want.name;
        ASSERT_EQ(output->gamma, WaylandGamma::kHeld) << want.name << ": " << output->gammaFailure;
        EXPECT_EQ(output->gammaSize, uint32_t(want.gammaSize)) << want.name;
    }
    // Two tables in turn on each output: the record is the last, whole.
    for (int seed : {1, 2}) {
        for (const WaylandOutput& o : display.outputs()) {
            const ambrel_x11_test::Gamma table = Marker(o.gammaSize, seed);
            ASSERT_TRUE(display.SetGamma(o.global, table.plane, &why)) << o.name << ": " << why;
        }
        for (const WaylandOutput& o : display.outputs()) {
            const ambrel_x11_test::Gamma table = Marker(o.gammaSize, seed);
            EXPECT_TRUE(Within(std::chrono::seconds(5), [&] {
                const GammaRecord got = Record(o.name);
                return got.kind == GammaRecord::kTable && got.table == table;
            })) << o.name << " after table " << seed << ": " << Describe(Record(o.name));
        }
    }
    // One output given back: that one is reset, the others keep theirs.
    const WaylandOutput given = display.outputs()[1];
    ASSERT_TRUE(display.Release(given.global, &why)) << why;
    EXPECT_TRUE(Within(std::chrono::seconds(5), [&] { return Record(given.name).kind == GammaRecord::kReset; }))
        << given.name << ": " << Describe(Record(given.name));
    for (const WaylandOutput& o : display.outputs()) {
        if (o.global == given.global) continue;
        EXPECT_TRUE(Record(o.name).table == Marker(o.gammaSize, 2)) << o.name << ": " << Describe(Record(o.name));
    }
}

// What makes the rest of the suite mean anything: without the shim the
// headless outputs have no gamma, and the compositor says so.
TEST_F(GammaShim, WithoutItTheCompositorRefusesEveryOutputsControl) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor(/*withShim=*/false));
    WaylandDisplay display;
    ASSERT_NO_FATAL_FAILURE(Connect(&display));
    for (const WaylandOutput& o : display.outputs()) {
        EXPECT_EQ(o.gamma, WaylandGamma::kFailed) << o.name << " has a gamma size of " << o.gammaSize;
    }
}

}  // namespace
}  // namespace ambrel_wayland_test
