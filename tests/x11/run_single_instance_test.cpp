// One `ambrel run` per X display whatever its environment, a signal at any
// moment of its start, and the commands that find the running run
// (status, toggle). Each run is started as a user starts it; what each
// CRTC holds is read back with the test's own RandR calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "support/json_reader.h"
#include "support/running_tool.h"
#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "support/x11/x11_fixture.h"

#include <X11/Xatom.h>
#include "x11/scripted_x_server.h"
#include "x11/silent_display.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

using std::chrono::milliseconds;

// Berlin on Christmas Eve at midnight: night, 3400 K.
const std::vector<std::string> kNight = {"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                         "--temperatures", "6500:3400", "--fade", "0.3"};

// Whether the process has blocked SIGTERM, as main does on its first line.
bool BlocksSigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (mask >> (SIGTERM - 1) & 1) != 0;
        }
    }
    return false;
}

class OneRun : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        ASSERT_NE(x->GammaOutput(&crtc, nullptr), 0u);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
        unsetenv("WAYLAND_DISPLAY");
        night = Reference({"set", "3400"});
        calibration = Reference({"reset"});
        ASSERT_NE(night, calibration);
        x->WriteGamma(crtc, x->Marker(crtc));
        held = x->ReadGamma(crtc);
    }
    void TearDown() override { setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }

    Gamma Reference(const std::vector<std::string>& args) const {
        const cli::ToolRun run = cli::RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return x->ReadGamma(crtc);
    }
    bool Shows(const Gamma& g) const { return x->ReadGamma(crtc) == g; }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc = 0;
    Gamma night, calibration, held;
    TempFolder runtime, other, config;
};

TEST_F(OneRun, ASecondRunOfAnotherEnvironmentIsRefusedAndTheScreenNeverFlips) {
    auto first = std::make_unique<RunningTool>(kNight);
    ASSERT_TRUE(Within(milliseconds(3000), [&] { return Shows(night); })) << first->Err();
    // Without XDG_RUNTIME_DIR (its lock in /tmp), and with one of its own.
    for (const char* runtimeDir : {static_cast<const char*>(nullptr), other.path().c_str()}) {
        if (runtimeDir == nullptr) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
        }
        RunningTool second({"run", "--dusk", "19:00-20:00", "--dawn", "06:00-07:00", "--at", "2026-12-24T12:00:00Z"});
        // The CRTC read all the while the second lives: a single day ramp is a flip.
        int reads = 0;
        bool flipped = false;
        int code = -1;
        while ((code = second.Wait(milliseconds(20))) == -1 && reads < 500) {
            flipped = flipped || !Shows(night);
            ++reads;
        }
        EXPECT_EQ(code, 1) << second.Err();
        EXPECT_FALSE(flipped);
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_TRUE(Shows(night));
        const std::string err = second.Err();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("already running"), std::string::npos) << err;
        EXPECT_NE(err.find("process " + std::to_string(first->pid())), std::string::npos) << err;
    }
    // A crash leaves no claim: the server dropped the selection with the
    // first's connection, and a new run takes the screen.
    kill(first->pid(), SIGKILL);
    EXPECT_EQ(first->Wait(milliseconds(3000)), 128 + SIGKILL);
    x->WriteGamma(crtc, held);
    RunningTool third(kNight);
    EXPECT_TRUE(Within(milliseconds(3000), [&] { return Shows(night); })) << third.Err();
    third.Signal(SIGTERM);
    EXPECT_EQ(third.Wait(milliseconds(5000)), 0) << third.Err();
    EXPECT_TRUE(Shows(held));
}

// SIGTERM at any moment of the start ends the run with exit code 0 and the
// CRTC as it was, never half-way with the process killed.
TEST_F(OneRun, SigtermAtAnyMomentOfTheStartExitsZeroWithTheScreenAsItWas) {
    for (const int delay : {0, 1, 2, 3, 5, 8, 12, 20, 35, 50, 80, 120, 160, 200}) {
        RunningTool run(kNight);
        // Measured from main's first line: before it the process is the
        // dynamic loader's, which no program of ours can guard.
        ASSERT_TRUE(Within(milliseconds(3000), [&] { return BlocksSigterm(run.pid()); })) << delay;
        std::this_thread::sleep_for(milliseconds(delay));
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(milliseconds(5000)), 0) << "SIGTERM after " << delay << " ms: " << run.Err();
        EXPECT_TRUE(Shows(held)) << "SIGTERM after " << delay << " ms";
    }
}

// The start held still where it reads its configuration (strace delays
// that one open), and SIGTERM sent then: before the loop, where a signal
// not yet blocked ended the process by its default action.
TEST_F(OneRun, SigtermWhileTheStartReadsItsConfigurationExitsZero) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\n"));
    TempFolder streams;
    // LeakSanitizer cannot work under ptrace; the rest of a sanitizer build's checks still do.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string keptAsan = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (keptAsan + (keptAsan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const pid_t tracer = cli::StartProgram(
        {"/usr/bin/strace", "-o", "/dev/null", "-P", config.At("ambrel/ambrel.conf"), "-e", "trace=openat", "-e",
         "inject=openat:delay_enter=500000", cli::ToolPath(), "run", "--at", "2026-12-24T23:00:00Z", "--fade", "0.2"},
        streams.At("out"), streams.At("err"));
    if (asan != nullptr) {
        setenv("ASAN_OPTIONS", keptAsan.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    ASSERT_GT(tracer, 0);
    pid_t tool = 0;
    ASSERT_TRUE(Within(milliseconds(3000), [&] {
        std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children");
        return static_cast<bool>(children >> tool) && tool > 0;
    }));
    // Past main's first line, and so inside the start (the open of the
    // configuration is held for half a second); a loaded machine may take
    // long to get there (a sanitizer build under strace, beside the other
    // suites, has taken more than 5 s).
    ASSERT_TRUE(Within(milliseconds(30000), [&] { return BlocksSigterm(tool); }));
    kill(tool, SIGTERM);
    int status = 0;
    // Bounded, so a run that does not stop fails the test instead of hanging it.
    const bool ended = Within(milliseconds(10000), [&] { return waitpid(tracer, &status, WNOHANG) == tracer; });
    if (!ended) {
        kill(tool, SIGKILL);
        kill(tracer, SIGKILL);
        waitpid(tracer, &status, 0);
    }
    ASSERT_TRUE(ended) << cli::ReadFileBytes(streams.At("err"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "")
        << cli::ReadFileBytes(streams.At("err"));
    EXPECT_TRUE(Shows(held));
}

TEST_F(OneRun, StatusAndToggleFindTheRunOfTheDisplay) {
    // None running: one line, exit 1, for each of the two.
    for (const char* command : {"status", "toggle"}) {
        const cli::ToolRun none = cli::RunTool({command});
        EXPECT_EQ(none.exitCode, 1) << none.err;
        EXPECT_EQ(none.ErrLines().size(), 1u) << none.err;
        EXPECT_NE(none.err.find("no ambrel run is running on X display"), std::string::npos) << none.err;
        EXPECT_EQ(none.out, "");
    }
    RunningTool run(kNight);
    ASSERT_TRUE(Within(milliseconds(3000), [&] { return Shows(night); })) << run.Err();
    // Found from another environment too: through the display's selection,
    // whose owner names the run's process and where it publishes its state
    // (in the run's runtime folder, not this one's).
    setenv("XDG_RUNTIME_DIR", other.path().c_str(), 1);
    const std::string pid = std::to_string(run.pid());
    const cli::ToolRun text = cli::RunTool({"status"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("run: process " + pid + " on X display " + server->name() + "\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("output: DUMMY0, route randr\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("temperature: 3400 K\n"), std::string::npos) << text.out;
    const cli::ToolRun json = cli::RunTool({"status", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const cli::JsonValue doc = json.Json();
    EXPECT_EQ(doc["pid"].Number(), run.pid());
    EXPECT_EQ(doc["display"].String(), server->name());
    EXPECT_EQ(doc["outputs"][size_t{0}]["name"].String(), "DUMMY0");
    EXPECT_EQ(doc["outputs"][size_t{0}]["route"].String(), "randr");
    EXPECT_EQ(doc["period"].String(), "night");
    EXPECT_EQ(doc["temperature"].Number(), 3400.0);
    EXPECT_EQ(doc["brightness"].Number(), 1.0);
    EXPECT_GE(doc["progress"].Number(), 0.0);
    EXPECT_LE(doc["progress"].Number(), 1.0);
    // Midnight in Berlin at Christmas: the dawn comes next.
    EXPECT_EQ(doc["next"][size_t{0}]["period"].String(), "dawn");
    EXPECT_EQ(doc["next"][size_t{0}]["time"].String().rfind("2026-12-25T", 0), 0u) << json.out;
    EXPECT_TRUE(doc["error"].IsNull());
    cli::ToolRun toggled = cli::RunTool({"toggle"});
    EXPECT_EQ(toggled.exitCode, 0) << toggled.err;
    EXPECT_NE(toggled.out.find("process " + std::to_string(run.pid())), std::string::npos) << toggled.out;
    EXPECT_TRUE(Within(milliseconds(3000), [&] { return Shows(calibration); })) << run.Err();
    toggled = cli::RunTool({"toggle", "--json"});
    EXPECT_EQ(toggled.exitCode, 0) << toggled.err;
    EXPECT_EQ(toggled.Json()["pid"].Number(), run.pid());
    EXPECT_TRUE(Within(milliseconds(3000), [&] { return Shows(night); })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(milliseconds(5000)), 0) << run.Err();
    EXPECT_TRUE(Shows(held));
}

// A holder made here with the test's own Xlib calls, as another client
// could make one: its pid is believed for what it says, never signalled
// when that process would die of SIGUSR1, and once the window goes the
// screen is free.
TEST_F(OneRun, AnotherClientsClaimIsHonouredAndItsPidNeverSignalled) {
    const pid_t sleeper = fork();
    if (sleeper == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(sleeper, 0);
    Display* d = x->display();
    const Window holder = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const unsigned long pid = static_cast<unsigned long>(sleeper);
    XChangeProperty(d, holder, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom selection = XInternAtom(d, ("_AMBREL_RUN_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    XSetSelectionOwner(d, selection, holder, CurrentTime);
    XSync(d, False);
    ASSERT_EQ(XGetSelectionOwner(d, selection), holder);

    const cli::ToolRun refused = cli::RunTool(kNight);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_EQ(refused.ErrLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find("already running on X display " + server->name() + " as process " +
                               std::to_string(sleeper)),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(Shows(held));
    const cli::ToolRun toggle = cli::RunTool({"toggle"});
    EXPECT_EQ(toggle.exitCode, 1) << toggle.err;
    EXPECT_NE(toggle.err.find("nothing sent"), std::string::npos) << toggle.err;
    EXPECT_EQ(waitpid(sleeper, nullptr, WNOHANG), 0);  // still there
    const cli::ToolRun status = cli::RunTool({"status"});
    EXPECT_EQ(status.exitCode, 1) << status.err;
    EXPECT_EQ(status.ErrLines().size(), 1u) << status.err;
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);

    XDestroyWindow(d, holder);
    XSync(d, False);
    RunningTool run(kNight);
    EXPECT_TRUE(Within(milliseconds(3000), [&] { return Shows(night); })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(milliseconds(5000)), 0) << run.Err();
}

// A server that refuses the selection's requests (the scripted one answers
// only what the X module asks): said in one line, and the lock file alone
// keeps a second run of this environment off.
TEST(RefusedClaim, IsSaidAndTheLockFileAloneHolds) {
    TempFolder runtime, config;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    ScriptedScreen screen;
    screen.crtcs = {{0x41, 256}};
    screen.outputs = {{0x51, "DUMMY0", 0x41, true, ""}};
    ScriptedXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(screen, &why)) << why;
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    setenv("DISPLAY", server.name().c_str(), 1);
    RunningTool run(kNight);
    ASSERT_TRUE(Within(milliseconds(3000), [&] { return server.GammaWrites(0x41) > 0; })) << run.Err();
    EXPECT_NE(run.Err().find("ambrel run: the X server refused a grab (X display " + server.name() +
                             "): only the lock file " + runtime.path()),
              std::string::npos)
        << run.Err();
    const cli::ToolRun second = cli::RunTool(kNight);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find("as process " + std::to_string(run.pid()) + " (ambrel), which holds " +
                              runtime.path()),
              std::string::npos)
        << second.err;
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(milliseconds(5000)), 0) << run.Err();
    setenv("DISPLAY", kept.c_str(), 1);
}

// run's signals are blocked from main's first line: every other command
// still ends on Ctrl-C at once, here while it waits on a display that
// never answers (its own deadline is seconds away).
TEST(CtrlC, EndsEveryCommandButRunAtOnce) {
    SilentDisplay silent;
    std::string why;
    ASSERT_TRUE(silent.Listen(SilentKind::kAbstractSocket, &why)) << why;
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    setenv("DISPLAY", silent.name().c_str(), 1);
    const std::vector<std::vector<std::string>> commands = {
        {"set", "4500"}, {"outputs"}, {"reset", "--json"}, {"status"}, {"toggle"}, {"--json", "status"}};
    for (const std::vector<std::string>& args : commands) {
        RunningTool tool(args);
        std::this_thread::sleep_for(milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        tool.Signal(SIGINT);
        EXPECT_EQ(tool.Wait(milliseconds(2000)), 128 + SIGINT) << args[0] << ": " << tool.Err();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, milliseconds(1000)) << args[0];
    }
    if (display != nullptr) {
        setenv("DISPLAY", kept.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace
