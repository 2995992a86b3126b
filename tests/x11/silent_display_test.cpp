// A display that never answers, or stops answering: a socket that takes
// connections and never reads them, and the suite's Xorg stopped with
// SIGSTOP mid-way. Every call comes back within the deadline and a margin,
// with -11 from the exports, and nothing reaches a CRTC.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "x11/silent_display.h"
#include "support/x11/x11_fixture.h"
#include "support/tool_runner.h"
#include "platform/x11/answer_watchdog.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/outputs.h"
#include "platform/x11/randr_events.h"
#include "platform/x11/session.h"
#include "support/host_library.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;
namespace x11 = ambrel_platform;

namespace {

using Clock = std::chrono::steady_clock;

// The deadline plus what a loaded machine (or Valgrind) may add to it.
const auto kBound = x11::kXAnswerDeadline + std::chrono::seconds(3);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How long the call took; the result goes to *result.
template <typename Result>
Clock::duration Timed(const std::function<Result()>& call, Result* result) {
    const Clock::time_point start = Clock::now();
    *result = call();
    return Clock::now() - start;
}

// A silent socket and DISPLAY as people write it for that socket.
struct Silence {
    SilentKind kind;
    const char* before;  // the display number follows
    const char* after;
    const char* name;
};

// gtest names the case by it, instead of dumping its bytes.
void PrintTo(const Silence& silence, std::ostream* out) { *out << silence.name; }

class NeverAnswering : public XorgSuite, public ::testing::WithParamInterface<Silence> {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        ASSERT_NE(x->GammaOutput(&crtc, nullptr), 0u);
        std::string why;
        ASSERT_TRUE(silent.Listen(GetParam().kind, &why)) << why;
        display = GetParam().before + std::to_string(silent.number()) + GetParam().after;
    }
    void TearDown() override { Library().Close(nullptr); }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc = 0;
    SilentDisplay silent;
    std::string display;
};

// Whatever happens in the test, the server runs again after it.
struct ResumeAtEnd {
    XorgServer* server;
    ~ResumeAtEnd() { server->Resume(); }
};

}  // namespace

TEST_P(NeverAnswering, TheExportsGiveMinusElevenWithinTheDeadlineAndSendNothing) {
    const HostLibrary& lib = Library();
    DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    const Gamma marker = x->Marker(crtc);
    x->WriteGamma(crtc, marker);
    setenv("DISPLAY", display.c_str(), 1);
    int32_t result = 0;
    Clock::duration took = Timed<int32_t>([&] { return lib.Setting(c, 1); }, &result);
    EXPECT_EQ(result, -11);
    EXPECT_LT(took, kBound) << Seconds(took) << " s";
    EXPECT_GE(took, x11::kXAnswerDeadline / 2) << "refused at once: the check never waited";
    took = Timed<int32_t>([&] { return lib.ResetAll(); }, &result);
    EXPECT_EQ(result, -11);
    EXPECT_LT(took, kBound) << Seconds(took) << " s";
    EXPECT_EQ(x->ReadGamma(crtc), marker);

    x11::XSession session;
    std::string why;
    bool opened = true;
    took = Timed<bool>([&] { return session.Open(&why); }, &opened);
    EXPECT_FALSE(opened);
    EXPECT_LT(took, kBound) << Seconds(took) << " s";
    EXPECT_EQ(session.failure(), x11::XOpenFailure::kNotAnswering);
    EXPECT_EQ(why, "the display did not answer (X display " + display + ")");

    // The real display counts again at once.
    setenv("DISPLAY", server->name().c_str(), 1);
    EXPECT_EQ(lib.Setting(c, 1), 0);
    EXPECT_NE(x->ReadGamma(crtc), marker);
}

INSTANTIATE_TEST_SUITE_P(
    , NeverAnswering,
    ::testing::Values(Silence{SilentKind::kAbstractSocket, ":", "", "AbstractSocket"},
                      Silence{SilentKind::kSocketFile, "unix:", ".0", "SocketFile"},
                      Silence{SilentKind::kTcpLoopback, "127.0.0.1:", "", "TcpLoopback"},
                      Silence{SilentKind::kTcpLoopback, "tcp/localhost:", ".0", "TcpByName"},
                      Silence{SilentKind::kFullQueue, ":", "", "FullQueue"}),
    [](const ::testing::TestParamInfo<Silence>& info) { return std::string(info.param.name); });

class StoppedServer : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        ASSERT_NE(x->GammaOutput(&crtc, nullptr), 0u);
    }
    void TearDown() override { Library().Close(nullptr); }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc = 0;
};

TEST_F(StoppedServer, TheExportsGiveMinusElevenWithinTheDeadlineAndTheServerGetsNothing) {
    const HostLibrary& lib = Library();
    DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lib.Setting(c, 1), 0);
    const Gamma sent = x->ReadGamma(crtc);
    {
        ResumeAtEnd resume{server};
        server->Pause();
        int32_t result = 0;
        Clock::duration took = Timed<int32_t>([&] { return lib.Setting(c, 2); }, &result);
        EXPECT_EQ(result, -11);
        EXPECT_LT(took, kBound) << Seconds(took) << " s";
        took = Timed<int32_t>([&] { return lib.ResetAll(); }, &result);
        EXPECT_EQ(result, -11);
        EXPECT_LT(took, kBound) << Seconds(took) << " s";
        const cli::ToolRun show = cli::RunTool({"show"});
        EXPECT_NE(show.out.find("presets reach: none: the display did not answer (X display " +
                                server->name() + ")"),
                  std::string::npos)
            << show.out;
    }
    // What was queued while it was stopped does nothing once it runs again.
    EXPECT_EQ(x->ReadGamma(crtc), sent);
    EXPECT_EQ(lib.Setting(c, 2), 0);
    EXPECT_NE(x->ReadGamma(crtc), sent);
}

TEST_F(StoppedServer, ACallUnderWayWhenTheServerStopsFailsWithinTheDeadline) {
    x11::XSession session;
    std::string why;
    ASSERT_TRUE(session.Open(&why)) << why;
    std::vector<x11::LitOutput> lit;
    ASSERT_TRUE(x11::ListLitOutputs(session, &lit));
    ASSERT_FALSE(lit.empty());
    const Gamma before = x->ReadGamma(crtc);
    const Gamma marker = x->Marker(crtc);
    x11::CrtcGammaPlanes planes;
    for (int p = 0; p < 3; ++p) planes.plane[p] = marker.plane[p];
    {
        ResumeAtEnd resume{server};
        server->Pause();
        bool written = true;
        const Clock::duration took = Timed<bool>(
            [&] { return x11::WriteCrtcGammaPlanes(session, lit[0].crtc, planes); }, &written);
        EXPECT_FALSE(written);
        EXPECT_LT(took, kBound) << Seconds(took) << " s";
        EXPECT_TRUE(session.lost());
        EXPECT_TRUE(session.silent());
        EXPECT_EQ(x11::ConnectionLossReason(session),
                  "the display did not answer (X display " + server->name() + ")");
        // Nothing more is asked of a lost connection: no further wait.
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(x11::ListLitOutputs(session, &lit));
        x11::CrtcGammaPlanes back;
        EXPECT_FALSE(x11::ReadCrtcGamma(session, uint32_t(crtc), &back));
        EXPECT_TRUE(x11::DrainOutputChanges(session).lost);
        EXPECT_FALSE(x11::SelectOutputChanges(session));
        session.Close();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    }
    // The gamma waited behind a size query that never came back: it was never sent.
    EXPECT_EQ(x->ReadGamma(crtc), before);
    ASSERT_TRUE(session.Open(&why)) << why;
    EXPECT_TRUE(x11::WriteCrtcGammaPlanes(session, uint32_t(crtc), planes));
    EXPECT_EQ(x->ReadGamma(crtc), marker);
}
