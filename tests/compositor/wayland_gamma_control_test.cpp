// zwlr_gamma_control_v1 through the client: the table reaches the
// compositor byte for byte however it reads the descriptor, a refusal or a
// withdrawal is said per output, and a size the client cannot honour is
// refused before anything is sent.
#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>
#include <stdexcept>

#include "compositor/wayland_display.h"
#include "support/wayland/scoped_environment.h"
#include "support/wayland/test_compositor.h"

namespace {

using ambrel_platform::WaylandChange;
using ambrel_platform::WaylandChangeKind;
using ambrel_platform::WaylandDisplay;
using ambrel_platform::WaylandGamma;
using ambrel_platform::WaylandOutput;
using ambrel_test::ReceivedGammaTable;
using ambrel_test::TestCompositor;
using ambrel_test::TestCompositorSpec;
using ambrel_test::TestOutputSpec;

TestOutputSpec Output(const char* name, uint32_t gammaSize, bool refuse = false) {
    TestOutputSpec o;
    o.name = name;
    o.gammaSize = gammaSize;
    o.refuseGamma = refuse;
    return o;
}

// Three planes unlike each other and unlike a ramp a bug would make.
void Planes(uint32_t size, std::vector<uint16_t> (&planes)[3]) {
    for (auto& p : planes) p.assign(size, 0);
    for (uint32_t i = 0; i < size; ++i) {
        planes[0][i] = static_cast<uint16_t>(uint64_t{i} * 65535 / (size - 1));
        planes[1][i] = static_cast<uint16_t>(65535 - uint64_t{i} * 65535 / (size - 1));
        planes[2][i] = static_cast<uint16_t>((i * 40503u + 17u) & 0xffffu);
    }
}

std::vector<uint16_t> Concatenated(const std::vector<uint16_t> (&planes)[3]) {
    std::vector<uint16_t> all;
    for (const auto& p : planes) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const WaylandOutput& Named(const WaylandDisplay& display, const std::string& name) {
    for (const auto& g : display.globals()) {
        const WaylandOutput* o = display.FindOutput(g.name);
        if (o != nullptr && o->name == name) return *o;
    }
    throw std::runtime_error("no output " + name);
}

struct Connected {
    explicit Connected(const TestCompositorSpec& spec) : compositor(spec) {
        env.Set("WAYLAND_DISPLAY", compositor.socketPath());
    }
    TestCompositor compositor;
    ambrel_test::ScopedEnvironment env;
};

TEST(WaylandGammaControl, TableReachesTheCompositorAsWritten) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 256), Output("B", 1024), Output("C", 4096)};
    Connected c(spec);
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why)) << why;
    ASSERT_TRUE(display.TakeGammaControls(&why)) << why;
    std::vector<std::vector<uint16_t>> expected;
    for (const TestOutputSpec& o : spec.outputs) {
        const WaylandOutput& output = Named(display, o.name);
        ASSERT_EQ(output.gamma, WaylandGamma::kHeld) << o.name;
        ASSERT_EQ(output.gammaSize, o.gammaSize) << o.name;
        std::vector<uint16_t> planes[3];
        Planes(o.gammaSize, planes);
        // Twice: a second table must start at 0 too.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) std::swap(planes[0], planes[2]);
            ASSERT_TRUE(display.SetGamma(output.global, planes, &why)) << o.name << ": " << why;
            expected.push_back(Concatenated(planes));
        }
    }
    const std::vector<ReceivedGammaTable> received = c.compositor.ReceivedTables();
    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].output, spec.outputs[i / 2].name);
        EXPECT_TRUE(received[i].readFromOffset == expected[i]) << "read() from the offset, table " << i;
        EXPECT_TRUE(received[i].readAtZero == expected[i]) << "pread() at 0, table " << i;
    }
    EXPECT_TRUE(display.connected());
}

TEST(WaylandGammaControl, RefusalIsPerOutput) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 256), Output("B", 256, true)};
    Connected c(spec);
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why)) << why;
    ASSERT_TRUE(display.TakeGammaControls(&why)) << why;
    const WaylandOutput& a = Named(display, "A");
    const WaylandOutput& b = Named(display, "B");
    EXPECT_EQ(a.gamma, WaylandGamma::kHeld);
    ASSERT_EQ(b.gamma, WaylandGamma::kFailed);
    EXPECT_EQ(b.gammaFailure,
              "the compositor refused the gamma control (another program may hold it, or the output has no gamma)");
    std::vector<uint16_t> planes[3];
    Planes(256, planes);
    EXPECT_FALSE(display.SetGamma(b.global, planes, &why));
    EXPECT_EQ(why, "the gamma control of B is gone: " + b.gammaFailure);
    EXPECT_TRUE(display.SetGamma(a.global, planes, &why)) << why;
    ASSERT_EQ(c.compositor.ReceivedTables().size(), 1u);
}

TEST(WaylandGammaControl, SecondClientIsRefusedUntilTheFirstReleases) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 256)};
    Connected c(spec);
    WaylandDisplay first, second;
    std::string why;
    ASSERT_TRUE(first.Connect(&why) && first.TakeGammaControls(&why)) << why;
    ASSERT_TRUE(second.Connect(&why) && second.TakeGammaControls(&why)) << why;
    EXPECT_EQ(Named(first, "A").gamma, WaylandGamma::kHeld);
    EXPECT_EQ(Named(second, "A").gamma, WaylandGamma::kFailed);

    std::vector<uint16_t> planes[3];
    Planes(256, planes);
    ASSERT_TRUE(first.SetGamma(Named(first, "A").global, planes, &why)) << why;
    ASSERT_TRUE(first.Release(Named(first, "A").global, &why)) << why;
    // Given back and restored once the call returns.
    EXPECT_FALSE(c.compositor.ControlHeld("A"));
    EXPECT_EQ(c.compositor.Restores("A"), 1);
    EXPECT_EQ(Named(first, "A").gamma, WaylandGamma::kNotTaken);
    EXPECT_FALSE(first.SetGamma(Named(first, "A").global, planes, &why));
    EXPECT_EQ(why, "no gamma control of A is held");
}

TEST(WaylandGammaControl, WithdrawnControlIsSaidOnceAndGone) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 256), Output("B", 256)};
    Connected c(spec);
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why) && display.TakeGammaControls(&why)) << why;
    const uint32_t a = Named(display, "A").global;
    c.compositor.SendGammaFailed("A");

    // A caller's loop: poll, then dispatch.
    std::vector<WaylandChange> changes;
    pollfd watch{display.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&watch, 1, 5000), 1);
    display.Dispatch(&changes);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, WaylandChangeKind::kGammaFailed);
    EXPECT_EQ(changes[0].global, a);
    EXPECT_EQ(changes[0].output, "A");
    EXPECT_EQ(changes[0].reason,
              "the compositor withdrew the gamma control (another program may have taken it)");
    EXPECT_EQ(Named(display, "B").gamma, WaylandGamma::kHeld);

    std::vector<uint16_t> planes[3];
    Planes(256, planes);
    EXPECT_FALSE(display.SetGamma(a, planes, &why));
    EXPECT_EQ(why, "the gamma control of A is gone: " + changes[0].reason);
    // Not asked for again: the output stays with whoever took it.
    ASSERT_TRUE(display.TakeGammaControls(&why)) << why;
    EXPECT_EQ(Named(display, "A").gamma, WaylandGamma::kFailed);
    EXPECT_FALSE(c.compositor.ControlHeld("A"));
    changes.clear();
    display.Dispatch(&changes);
    EXPECT_TRUE(changes.empty());
}

TEST(WaylandGammaControl, SizesOutOfBoundsAreRefused) {
    struct Case {
        uint32_t size;
        const char* reason;
    };
    const Case cases[] = {
        {0, "the compositor gave a gamma size of 0"},
        {(1u << 20) + 1, "the compositor gave a gamma size of 1048577 entries, more than 1048576"},
        {0xffffffffu, "the compositor gave a gamma size of 4294967295 entries, more than 1048576"},
    };
    for (const Case& k : cases) {
        TestCompositorSpec spec;
        spec.outputs = {Output("A", k.size), Output("B", 1024)};
        Connected c(spec);
        WaylandDisplay display;
        std::string why;
        ASSERT_TRUE(display.Connect(&why) && display.TakeGammaControls(&why)) << why;
        const WaylandOutput& a = Named(display, "A");
        EXPECT_EQ(a.gamma, WaylandGamma::kFailed) << k.size;
        EXPECT_EQ(a.gammaFailure, k.reason);
        EXPECT_EQ(a.gammaSize, 0u);
        // Given back, so another program may have it.
        EXPECT_FALSE(c.compositor.ControlHeld("A")) << k.size;
        EXPECT_EQ(Named(display, "B").gamma, WaylandGamma::kHeld) << k.size;
    }
}

TEST(WaylandGammaControl, PlanesOfTheWrongSizeAreNotSent) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 1024)};
    Connected c(spec);
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why) && display.TakeGammaControls(&why)) << why;
    std::vector<uint16_t> planes[3];
    Planes(256, planes);
    EXPECT_FALSE(display.SetGamma(Named(display, "A").global, planes, &why));
    EXPECT_EQ(why, "a gamma plane of 256 entries for A, whose gamma size is 1024");
    // The compositor would have ended the connection over it.
    EXPECT_TRUE(c.compositor.ReceivedTables().empty());
    EXPECT_TRUE(display.connected());
}

TEST(WaylandGammaControl, TableRejectedByAProtocolErrorLosesTheConnection) {
    TestCompositorSpec spec;
    spec.outputs = {Output("A", 256)};
    spec.outputs[0].rejectTables = true;
    Connected c(spec);
    WaylandDisplay display;
    std::string why;
    ASSERT_TRUE(display.Connect(&why) && display.TakeGammaControls(&why)) << why;
    std::vector<uint16_t> planes[3];
    Planes(256, planes);
    EXPECT_FALSE(display.SetGamma(Named(display, "A").global, planes, &why));
    const std::string reason =
        display.Describe() + " ended the connection over a protocol error (zwlr_gamma_control_v1 error 1)";
    EXPECT_EQ(why, reason);
    EXPECT_TRUE(display.lost());
    EXPECT_EQ(display.lossReason(), reason);
}

}  // namespace
