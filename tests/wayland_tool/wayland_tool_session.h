// The built ambrel on a compositor of the test's own: the test compositor on
// a thread of this process, WAYLAND_DISPLAY naming it in its own runtime
// folder, DISPLAY unset, both D-Bus addresses pointing at nothing unless a
// test starts a bus of its own (no colord, no mutter is asked otherwise), and
// every other folder the tool may write private.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "support/wayland/scoped_environment.h"
#include "support/wayland/test_compositor.h"
#include "support/x11/reference_ramp.h"

namespace ambrel_wayland_tool_test {

using ambrel_cli_test::ToolRun;
using ambrel_test::ReceivedGammaTable;
using ambrel_test::TestCompositor;
using ambrel_test::TestCompositorSpec;
using ambrel_test::TestOutputSpec;
using ambrel_x11_test::Gamma;

// Generous for a loaded machine; every wait of the tool's is 5 s at most.
constexpr std::chrono::milliseconds kToolDeadline(20000);

// ambrel started in the background; its streams in files.
class ToolProcess {
public:
    explicit ToolProcess(const std::vector<std::string>& args);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int signal) const;
    // The exit code (128 + signal when killed by one), or -1 when it has not
    // ended within the time (it is killed then).
    int Wait(std::chrono::milliseconds within = kToolDeadline);
    bool Running();
    std::string Out() const;
    std::string Err() const;
    std::vector<std::string> ErrLines() const;

private:
    ambrel_test::TempFolder folder_;
    pid_t pid_ = -1;
};

// Runs the tool to its end, killed past the deadline (exitCode -1 then).
ToolRun RunWithin(const std::vector<std::string>& args, std::chrono::milliseconds within = kToolDeadline);

// The environment of a session whose only display is a Wayland one.
class WaylandSession {
public:
    WaylandSession();
    // WAYLAND_DISPLAY as a name in XDG_RUNTIME_DIR (the compositor's folder).
    void Use(const TestCompositor& compositor);
    void Set(const char* name, const std::string& value) { env_.Set(name, value); }
    void Unset(const char* name) { env_.Unset(name); }

private:
    ambrel_test::TempFolder home_;
    ambrel_test::ScopedEnvironment env_;
};

// ambrel run at night by clock windows (TZ is UTC), 3400 K, no fade.
std::vector<std::string> NightRun();

// One output of the compositor's spec.
TestOutputSpec Output(const std::string& name, uint32_t gammaSize);

// The three planes of one table the compositor received, as it read them.
Gamma Planes(const std::vector<uint16_t>& table);
// The last table the named output received, read both ways; false when it
// received none.
bool LastTable(const TestCompositor& compositor, const std::string& output, Gamma* fromOffset,
               Gamma* atZero);
size_t TablesOf(const TestCompositor& compositor, const std::string& output);

// What set KELVIN puts on an output of the built-in defaults, and their
// calibration, each at size entries.
Gamma DefaultsAt(int kelvin, int size);
Gamma IdentityAt(int size);

// The last table of output is within 1 of want, read both ways.
::testing::AssertionResult ShowsRamp(const TestCompositor& compositor, const std::string& output,
                                     const Gamma& want);

// Polls until the condition holds or the time is up.
bool Eventually(std::chrono::milliseconds limit, const std::function<bool()>& condition);

}  // namespace ambrel_wayland_tool_test
