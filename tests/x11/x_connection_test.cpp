// The X connection module as the tool's output path uses it, on the suite's
// Xorg: lit outputs, CRTC gamma read and written at its own size, the
// _ICC_PROFILE properties and RandR's notify events, each checked against
// the test's own RandR calls.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <memory>

#include "support/x11/x11_fixture.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/icc_profile_property.h"
#include "platform/x11/outputs.h"
#include "platform/x11/randr_events.h"
#include "platform/x11/session.h"

using namespace ambrel_x11_test;
namespace x11 = ambrel_platform;

namespace {

class XConnection : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        primary = XRRGetOutputPrimary(x->display(), RootWindow(x->display(), 0));
        std::string why;
        ASSERT_TRUE(session.Open(&why)) << why;
    }
    void TearDown() override {
        if (x == nullptr) return;
        x->DarkenOutput("DUMMY1");
        x->SetRootIccProfile("");
        XRRSetOutputPrimary(x->display(), RootWindow(x->display(), 0), primary);
        XSync(x->display(), False);
    }

    std::unique_ptr<TestDisplay> x;
    RROutput primary = None;  // the server makes DUMMY0 primary
    x11::XSession session;
};

// Bytes no profile starts with, of a length no 4-byte unit rounds to.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + size_t(seed)) & 0xFF);
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Waits for the connection to be readable, then drains; up to three seconds.
x11::OutputChanges AwaitChanges(x11::XSession& session) {
    x11::OutputChanges seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        const x11::OutputChanges now = x11::DrainOutputChanges(session);
        seen.outputs = seen.outputs || now.outputs;
        seen.properties = seen.properties || now.properties;
        seen.lost = seen.lost || now.lost;
        if (seen.outputs || seen.properties || seen.lost) break;
        pollfd p = {x11::ConnectionDescriptor(session), POLLIN, 0};
        poll(&p, 1, 100);
    }
    return seen;
}

}  // namespace

TEST_F(XConnection, ListsTheLitOutputsInRandrOrderWithTheirCrtcGammaSizeAndThePrimary) {
    std::vector<x11::LitOutput> lit;
    ASSERT_TRUE(x11::ListLitOutputs(session, &lit));
    ASSERT_EQ(lit.size(), 1u);
    RRCrtc crtc0 = 0;
    const RROutput dummy0 = x->GammaOutput(&crtc0, nullptr);
    EXPECT_EQ(lit[0].name, "DUMMY0");
    EXPECT_EQ(lit[0].id, dummy0);
    EXPECT_EQ(lit[0].crtc, crtc0);
    EXPECT_EQ(lit[0].gammaSize, XRRGetCrtcGammaSize(x->display(), crtc0));
    EXPECT_GT(lit[0].gammaSize, 0);
    EXPECT_EQ(lit[0].primary, primary == dummy0);

    std::string why;
    const RRCrtc crtc1 = x->LightOutput("DUMMY1", &why);
    ASSERT_NE(crtc1, 0u) << why;
    XRRSetOutputPrimary(x->display(), RootWindow(x->display(), 0), x->OutputNamed("DUMMY1"));
    XSync(x->display(), False);
    ASSERT_TRUE(x11::ListLitOutputs(session, &lit));
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].name, "DUMMY0");
    EXPECT_FALSE(lit[0].primary);
    EXPECT_EQ(lit[1].name, "DUMMY1");
    EXPECT_EQ(lit[1].id, x->OutputNamed("DUMMY1"));
    EXPECT_EQ(lit[1].crtc, crtc1);
    EXPECT_NE(lit[1].crtc, lit[0].crtc);
    EXPECT_EQ(lit[1].gammaSize, XRRGetCrtcGammaSize(x->display(), crtc1));
    EXPECT_TRUE(lit[1].primary);

    // Every output, lit or not, for the built-in server's lookup.
    const std::vector<x11::RandrOutput> all = x11::ListOutputs(session);
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(x11::GammaOutputIndex(all), 0);
    EXPECT_EQ(all[1].crtc, crtc1);
    EXPECT_EQ(all[2].crtc, 0u);
}

TEST_F(XConnection, ReadsAndWritesEachCrtcsGammaWhole) {
    std::string why;
    const RRCrtc crtc1 = x->LightOutput("DUMMY1", &why);
    ASSERT_NE(crtc1, 0u) << why;
    RRCrtc crtc0 = 0;
    x->GammaOutput(&crtc0, nullptr);
    for (RRCrtc crtc : {crtc0, crtc1}) {
        SCOPED_TRACE(crtc);
        const Gamma marker = x->Marker(crtc);
        x11::CrtcGammaPlanes planes;
        for (int c = 0; c < 3; ++c) planes.plane[c] = marker.plane[c];
        ASSERT_TRUE(x11::WriteCrtcGammaPlanes(session, uint32_t(crtc), planes));
        EXPECT_EQ(x->ReadGamma(crtc), marker);

        x11::CrtcGammaPlanes back;
        ASSERT_TRUE(x11::ReadCrtcGamma(session, uint32_t(crtc), &back));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(back.plane[c], marker.plane[c]);

        // Planes of another size are refused before anything is sent.
        x11::CrtcGammaPlanes wrong = planes;
        for (int c = 0; c < 3; ++c) wrong.plane[c].push_back(0);
        EXPECT_FALSE(x11::WriteCrtcGammaPlanes(session, uint32_t(crtc), wrong));
        wrong = planes;
        wrong.plane[2].pop_back();
        EXPECT_FALSE(x11::WriteCrtcGammaPlanes(session, uint32_t(crtc), wrong));
        EXPECT_EQ(x->ReadGamma(crtc), marker);
        EXPECT_FALSE(session.lost());

        // 256-entry planes are fitted to the CRTC's size.
        uint16_t ramp[3][256];
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) ramp[c][i] = uint16_t(i * 250 + c * 97);
        }
        ASSERT_TRUE(x11::WriteCrtcGamma(session, uint32_t(crtc), ramp));
        EXPECT_EQ(x->ReadGamma(crtc), ExpectedGamma(ramp, XRRGetCrtcGammaSize(x->display(), crtc)));
    }
    // A CRTC id the server does not know: refused, the session goes on.
    x11::CrtcGammaPlanes none;
    EXPECT_FALSE(x11::ReadCrtcGamma(session, 0x7FFFFFF, &none));
    EXPECT_EQ(x11::CrtcGammaSize(session, 0x7FFFFFF), 0);
    EXPECT_FALSE(session.lost());
    std::vector<x11::LitOutput> lit;
    EXPECT_TRUE(x11::ListLitOutputs(session, &lit));
}

TEST_F(XConnection, ReadsTheIccProfilePropertiesWithinTheCallersBound) {
    std::string why;
    ASSERT_NE(x->LightOutput("DUMMY1", &why), 0u) << why;
    const RROutput dummy0 = x->OutputNamed("DUMMY0");
    const RROutput dummy1 = x->OutputNamed("DUMMY1");
    std::vector<uint8_t> bytes;
    x->SetRootIccProfile("");
    EXPECT_EQ(x11::ReadRootIccProfile(session, 1 << 20, &bytes), x11::PropertyRead::kAbsent);
    EXPECT_EQ(x11::ReadOutputIccProfile(session, uint32_t(dummy1), 1 << 20, &bytes),
              x11::PropertyRead::kAbsent);

    const std::string root = Pattern(3001, 1);
    const std::string own = Pattern(200003, 2);  // larger than one request's worth
    x->SetRootIccProfile(root);
    x->SetOutputIccProfile(dummy1, own);
    struct Case { size_t bound; x11::PropertyRead root, output; };
    const Case cases[] = {
        {16u << 20, x11::PropertyRead::kRead, x11::PropertyRead::kRead},
        {own.size(), x11::PropertyRead::kRead, x11::PropertyRead::kRead},
        {own.size() - 1, x11::PropertyRead::kRead, x11::PropertyRead::kTooLarge},
        {root.size(), x11::PropertyRead::kRead, x11::PropertyRead::kTooLarge},
        {root.size() - 1, x11::PropertyRead::kTooLarge, x11::PropertyRead::kTooLarge},
        {0, x11::PropertyRead::kTooLarge, x11::PropertyRead::kTooLarge},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bound);
        EXPECT_EQ(x11::ReadRootIccProfile(session, k.bound, &bytes), k.root);
        EXPECT_EQ(Text(bytes), k.root == x11::PropertyRead::kRead ? root : "");
        EXPECT_EQ(x11::ReadOutputIccProfile(session, uint32_t(dummy1), k.bound, &bytes), k.output);
        EXPECT_EQ(Text(bytes), k.output == x11::PropertyRead::kRead ? own : "");
    }
    // The other output has none of its own; an unknown output is refused.
    EXPECT_EQ(x11::ReadOutputIccProfile(session, uint32_t(dummy0), 1 << 20, &bytes),
              x11::PropertyRead::kAbsent);
    EXPECT_EQ(x11::ReadOutputIccProfile(session, 0x7FFFFFF, 1 << 20, &bytes),
              x11::PropertyRead::kFailed);
    EXPECT_FALSE(session.lost());
    x->SetOutputIccProfile(dummy1, "");
    EXPECT_EQ(x11::ReadOutputIccProfile(session, uint32_t(dummy1), 1 << 20, &bytes),
              x11::PropertyRead::kAbsent);
}

TEST_F(XConnection, TellsWhenOutputsOrTheirPropertiesChange) {
    ASSERT_TRUE(x11::SelectOutputChanges(session));
    ASSERT_GE(x11::ConnectionDescriptor(session), 0);
    x11::OutputChanges none = x11::DrainOutputChanges(session);
    EXPECT_FALSE(none.outputs || none.properties || none.lost);

    std::string why;
    ASSERT_NE(x->LightOutput("DUMMY1", &why), 0u) << why;
    EXPECT_TRUE(AwaitChanges(session).outputs);
    none = x11::DrainOutputChanges(session);
    EXPECT_FALSE(none.outputs || none.properties || none.lost);

    x->SetOutputIccProfile(x->OutputNamed("DUMMY1"), Pattern(64, 3));
    const x11::OutputChanges property = AwaitChanges(session);
    EXPECT_TRUE(property.properties);
    EXPECT_FALSE(property.outputs);

    x->DarkenOutput("DUMMY1");
    EXPECT_TRUE(AwaitChanges(session).outputs);
    std::vector<x11::LitOutput> lit;
    ASSERT_TRUE(x11::ListLitOutputs(session, &lit));
    EXPECT_EQ(lit.size(), 1u);
    EXPECT_FALSE(x11::DrainOutputChanges(session).lost);
}

// Each way an open fails says why at once: none of them waits.
TEST_F(XConnection, OpenSaysWhyADisplayCannotBeReached) {
    const std::string nobody = ":" + std::to_string(UnusedDisplayNumber(300));
    const std::string name = server->name();
    const std::string noScreen = name + ".7";
    struct Case {
        const char* display;  // null: unset
        x11::XOpenFailure failure;
        std::string reason;
    };
    const Case cases[] = {
        {nullptr, x11::XOpenFailure::kNoDisplay, "DISPLAY is not set"},
        {"", x11::XOpenFailure::kNoDisplay, "DISPLAY is not set"},
        {"no-colon", x11::XOpenFailure::kCannotOpen, "X display no-colon cannot be opened"},
        {":x", x11::XOpenFailure::kCannotOpen, "X display :x cannot be opened"},
        {nobody.c_str(), x11::XOpenFailure::kCannotOpen, "X display " + nobody + " cannot be opened"},
        {"sctp/localhost:0", x11::XOpenFailure::kCannotOpen,
         "X display sctp/localhost:0 cannot be opened"},
        {noScreen.c_str(), x11::XOpenFailure::kCannotOpen,
         "X display " + noScreen + " has no such screen"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.display == nullptr ? "(unset)" : k.display);
        if (k.display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", k.display, 1);
        }
        x11::XSession other;
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(other.Open(&why));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(other.failure(), k.failure);
        EXPECT_EQ(why, k.reason);
        EXPECT_EQ(other.connection(), nullptr);
        std::vector<x11::LitOutput> lit;
        EXPECT_FALSE(x11::ListLitOutputs(other, &lit));
    }
    setenv("DISPLAY", (name + ".0").c_str(), 1);
    x11::XSession screen0;
    std::string why;
    EXPECT_TRUE(screen0.Open(&why)) << why;
}
