// ambrel autostart on|off as a user runs it: with no systemd user manager
// (no systemctl on PATH, or one that does not answer) it writes and removes
// the XDG autostart entry; with a manager it enables and disables the unit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

// PATH and XDG_CONFIG_HOME for one test, put back after it.
class AutostartEnvironment {
public:
    AutostartEnvironment(const std::string& path, const std::string& config) {
        Save("PATH", &path_);
        Save("XDG_CONFIG_HOME", &config_);
        setenv("PATH", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~AutostartEnvironment() {
        Restore("PATH", path_);
        Restore("XDG_CONFIG_HOME", config_);
    }

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved* saved) {
        const char* value = std::getenv(name);
        saved->set = value != nullptr;
        if (value != nullptr) saved->value = value;
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    Saved path_, config_;
};

// A systemctl that writes each call's arguments as one line and exits with
// the given status.
void WriteFakeSystemctl(const TempFolder& folder, int status) {
    folder.Write("bin/systemctl", "#!/bin/sh\necho \"$@\" >> " + folder.At("calls") + "\nexit " +
                                      std::to_string(status) + "\n");
    ASSERT_EQ(chmod(folder.At("bin/systemctl").c_str(), 0755), 0);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    const std::string text = resolved == nullptr ? std::string() : resolved;
    std::free(resolved);
    return text;
}

struct NoManagerCase {
    const char* name;
    bool withFailingSystemctl;
};

TEST(AutostartCommand, WithoutUserManagerWritesAndRemovesTheDesktopEntry) {
    for (const NoManagerCase& c : {NoManagerCase{"no systemctl on PATH", false},
                                   NoManagerCase{"a systemctl that does not answer", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.MakeFolder("bin");
        if (c.withFailingSystemctl) WriteFakeSystemctl(folder, 1);
        AutostartEnvironment environment(folder.At("bin"), folder.At("config"));
        const std::string entry = folder.At("config/autostart/ambrel.desktop");

        const ToolRun on = RunTool({"autostart", "on"});
        ASSERT_EQ(on.exitCode, 0) << on.err;
        EXPECT_NE(on.out.find(entry), std::string::npos) << on.out;
        const std::string text = ReadFileBytes(entry);
        EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nExec=\"" + RealPath(ToolPath()) + "\" run\n"), std::string::npos) << text;
        if (c.withFailingSystemctl) {
            // The manager was asked, and nothing was enabled.
            EXPECT_EQ(ReadFileBytes(folder.At("calls")), "--user show-environment\n");
        }

        const ToolRun off = RunTool({"autostart", "off"});
        ASSERT_EQ(off.exitCode, 0) << off.err;
        EXPECT_NE(off.out.find("removed"), std::string::npos) << off.out;
        EXPECT_FALSE(Exists(entry));
        EXPECT_TRUE(Exists(folder.At("config/autostart")));

        // Off twice is still off, and says so.
        const ToolRun again = RunTool({"autostart", "off"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("already off"), std::string::npos) << again.out;
    }
}

TEST(AutostartCommand, WithUserManagerEnablesAndDisablesTheUnit) {
    TempFolder folder;
    folder.MakeFolder("bin");
    WriteFakeSystemctl(folder, 0);
    AutostartEnvironment environment(folder.At("bin"), folder.At("config"));
    // An entry from a session without the manager would start a second run.
    folder.Write("config/autostart/ambrel.desktop", "[Desktop Entry]\n");

    const ToolRun on = RunTool({"autostart", "on"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_NE(on.out.find("enabled ambrel.service"), std::string::npos) << on.out;
    EXPECT_NE(on.out.find("removed the earlier autostart entry"), std::string::npos) << on.out;
    EXPECT_EQ(ReadFileBytes(folder.At("calls")), "--user show-environment\n--user enable ambrel.service\n");
    EXPECT_FALSE(Exists(folder.At("config/autostart/ambrel.desktop")));

    // Off disables the unit and also removes an entry written before.
    folder.Write("config/autostart/ambrel.desktop", "[Desktop Entry]\n");
    folder.Remove("calls");
    const ToolRun off = RunTool({"autostart", "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_NE(off.out.find("disabled ambrel.service"), std::string::npos) << off.out;
    EXPECT_EQ(ReadFileBytes(folder.At("calls")), "--user show-environment\n--user disable ambrel.service\n");
    EXPECT_FALSE(Exists(folder.At("config/autostart/ambrel.desktop")));
}

TEST(AutostartCommand, ManagerThatCannotEnableFallsBackToTheEntry) {
    TempFolder folder;
    folder.MakeFolder("bin");
    // Answers show-environment, refuses enable (the unit is not installed).
    folder.Write("bin/systemctl", "#!/bin/sh\n[ \"$2\" = show-environment ]\n");
    ASSERT_EQ(chmod(folder.At("bin/systemctl").c_str(), 0755), 0);
    AutostartEnvironment environment(folder.At("bin"), folder.At("config"));
    const ToolRun on = RunTool({"autostart", "on"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_NE(on.err.find("systemctl --user enable ambrel.service failed"), std::string::npos) << on.err;
    EXPECT_TRUE(Exists(folder.At("config/autostart/ambrel.desktop")));
}

// The Desktop Entry rules: the path in double quotes, '"', '`', '$' and '\'
// escaped by a backslash, that backslash doubled again in the value, '%' doubled.
TEST(AutostartCommand, ExecQuotesTheToolsPath) {
    TempFolder folder;
    folder.MakeFolder("bin");
    const std::string odd = folder.At("a b$c%d\\e");
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    WriteFileBytes(odd + "/ambrel", ReadFileBytes(ToolPath()));
    ASSERT_EQ(chmod((odd + "/ambrel").c_str(), 0755), 0);
    AutostartEnvironment environment(folder.At("bin"), folder.At("config"));

    const ToolRun on = RunProgram({odd + "/ambrel", "autostart", "on"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    const std::string text = ReadFileBytes(folder.At("config/autostart/ambrel.desktop"));
    const std::string expected = "\nExec=\"" + RealPath(folder.path()) + "/a b\\\\$c%%d\\\\\\\\e/ambrel\" run\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text << "\nwanted" << expected;
}

TEST(AutostartCommand, NeitherWayPossibleIsOneLineAndExitOne) {
    TempFolder folder;
    folder.MakeFolder("bin");
    // A file where the configuration folder should be: no entry can be written.
    folder.Write("config", "not a folder");
    AutostartEnvironment environment(folder.At("bin"), folder.At("config"));
    const ToolRun on = RunTool({"autostart", "on"});
    EXPECT_EQ(on.exitCode, 1);
    EXPECT_EQ(on.ErrLines().size(), 1u) << on.err;
    EXPECT_NE(on.err.find("no systemd user manager"), std::string::npos) << on.err;
}

TEST(AutostartCommand, UsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"autostart"}, {"autostart", "maybe"}, {"autostart", "on", "off"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    }
}

}  // namespace
}  // namespace ambrel_cli_test
