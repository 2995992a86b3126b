#include "wayland_tool/wayland_tool_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

namespace ambrel_wayland_tool_test {

ToolProcess::ToolProcess(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ambrel_cli_test::ToolPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ambrel_cli_test::StartProgram(argv, folder_.At("out"), folder_.At("err"));
}

ToolProcess::~ToolProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ToolProcess::Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

int ToolProcess::Wait(std::chrono::milliseconds within) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

bool ToolProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
}

std::string ToolProcess::Out() const { return ambrel_cli_test::ReadFileBytes(folder_.At("out")); }
std::string ToolProcess::Err() const { return ambrel_cli_test::ReadFileBytes(folder_.At("err")); }

std::vector<std::string> ToolProcess::ErrLines() const {
    ToolRun run;
    run.err = Err();
    return run.ErrLines();
}

ToolRun RunWithin(const std::vector<std::string>& args, std::chrono::milliseconds within) {
    ToolProcess tool(args);
    ToolRun run;
    run.exitCode = tool.Wait(within);
    run.out = tool.Out();
    run.err = tool.Err();
    return run;
}

WaylandSession::WaylandSession() {
    env_.Unset("DISPLAY");
    env_.Unset("WAYLAND_SOCKET");
    // Nothing answers there: colord and mutter are not asked.
    const std::string nowhere = "unix:path=" + home_.At("no-bus");
    env_.Set("DBUS_SESSION_BUS_ADDRESS", nowhere);
    env_.Set("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
    env_.Set("HOME", home_.path());
    env_.Set("XDG_CONFIG_HOME", home_.At("config"));
    env_.Set("XDG_DATA_HOME", home_.At("data"));
    env_.Set("XDG_STATE_HOME", home_.At("state"));
    env_.Set("XDG_CACHE_HOME", home_.At("cache"));
    env_.Set("XDG_RUNTIME_DIR", home_.path());
    env_.Set("TZ", "UTC");
    env_.Set("LC_ALL", "C");
}

void WaylandSession::Use(const TestCompositor& compositor) {
    env_.Set("XDG_RUNTIME_DIR", compositor.runtimeDir());
    env_.Set("WAYLAND_DISPLAY", compositor.socketName());
}

std::vector<std::string> NightRun() {
    return {"run",    "--dusk", "19:00-20:00", "--dawn", "06:00-07:00", "--temperatures", "calibration:3400",
            "--fade", "0",      "--at",        "2026-12-24T23:00:00Z"};
}

TestOutputSpec Output(const std::string& name, uint32_t gammaSize) {
    TestOutputSpec o;
    o.name = name;
    o.gammaSize = gammaSize;
    return o;
}

Gamma Planes(const std::vector<uint16_t>& table) {
    Gamma g;
    const size_t size = table.size() / 3;
    for (size_t c = 0; c < 3; ++c) {
        g.plane[c].assign(table.begin() + static_cast<long>(c * size), table.begin() + static_cast<long>((c + 1) * size));
    }
    return g;
}

bool LastTable(const TestCompositor& compositor, const std::string& output, Gamma* fromOffset, Gamma* atZero) {
    const std::vector<ReceivedGammaTable> tables = compositor.ReceivedTables();
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        if (t->output != output) continue;
        *fromOffset = Planes(t->readFromOffset);
        *atZero = Planes(t->readAtZero);
        return true;
    }
    return false;
}

size_t TablesOf(const TestCompositor& compositor, const std::string& output) {
    size_t n = 0;
    for (const ReceivedGammaTable& t : compositor.ReceivedTables()) n += t.output == output ? 1 : 0;
    return n;
}

Gamma DefaultsAt(int kelvin, int size) {
    return ambrel_x11_test::ExpectedRamp(ambrel_x11_test::kSrgb, ambrel_x11_test::DefaultGains(kelvin), 1.0, size);
}

Gamma IdentityAt(int size) { return ambrel_x11_test::CalibrationOf(ambrel_x11_test::kSrgb, size); }

::testing::AssertionResult ShowsRamp(const TestCompositor& compositor, const std::string& output,
                                     const Gamma& want) {
    Gamma fromOffset, atZero;
    if (!LastTable(compositor, output, &fromOffset, &atZero)) {
        return ::testing::AssertionFailure() << output << " received no table";
    }
    // The tool fits its 256 entries to the size; the test interpolates on its own.
    const int offsetOff = ambrel_x11_test::Farthest(fromOffset, want);
    const int zeroOff = ambrel_x11_test::Farthest(atZero, want);
    if (offsetOff <= 1 && zeroOff <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << output << ": read from the offset " << offsetOff
                                         << " off, read at 0 " << zeroOff << " off (of "
                                         << want.plane[0].size() << " entries a plane, tolerance 1)";
}

bool Eventually(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace ambrel_wayland_tool_test
