// A server that refuses the connection setup chooses the words of its
// refusal. Those bytes (here terminal escape sequences) must reach neither
// the tool's standard error nor the one of a host that loaded the library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "x11/scripted_x_server.h"
#include "support/tool_runner.h"
#include "support/host_library.h"
#include "support/temp_folder.h"

using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

// Clears the screen and retitles the terminal, as a hostile server would.
const char kReason[] = "\x1b[2J\x1b]0;owned by the server\x07" "Access denied";

// Standard error taken into a file for the scope, then given back.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const std::string& path) {
        saved_ = ::dup(STDERR_FILENO);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

bool Carries(const std::string& text) {
    return text.find('\x1b') != std::string::npos || text.find("owned") != std::string::npos ||
           text.find("Access denied") != std::string::npos;
}

TEST(SetupRefusal, TheServersReasonReachesNeitherTheToolsNorTheHostsStandardError) {
    ScriptedScreen screen;
    screen.crtcs = {{0x41, 256}};
    screen.outputs = {{0x51, "eDP-1", 0x41, true, ""}};
    screen.refuseSetup = kReason;
    ScriptedXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(screen, &why)) << why;
    setenv("DISPLAY", server.name().c_str(), 1);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"outputs"}, {"set", "3400", "--json"}, {"show"}}) {
        SCOPED_TRACE(args[0]);
        const cli::ToolRun run = cli::RunTool(args);
        EXPECT_FALSE(Carries(run.err)) << run.err;
        EXPECT_FALSE(Carries(run.out)) << run.out;
        if (args[0] != "show") {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("X display " + server.name() + " cannot be opened"),
                      std::string::npos)
                << run.err;
        }
    }

    ambrel_test::TempFolder folder;
    const ambrel_test::HostLibrary& lib = ambrel_test::Library();
    int32_t setting = 0;
    int32_t reset = 0;
    {
        StandardErrorCapture capture(folder.At("stderr"));
        DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", nullptr);
        if (c != nullptr) {
            setting = lib.Setting(c, 1);
            reset = lib.ResetAll();
            lib.Close(c);
        }
    }
    EXPECT_EQ(setting, -11);
    EXPECT_EQ(reset, -11);
    const std::string hostErr = cli::ReadFileBytes(folder.At("stderr"));
    EXPECT_FALSE(Carries(hostErr)) << hostErr;
    EXPECT_EQ(server.GammaWrites(0x41), 0);
}

}  // namespace
