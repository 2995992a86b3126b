// ambrel --version names what is in use; the bash completion offers the
// commands, options and values the tool takes.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <sys/stat.h>

#include "cli/tool_runner.h"

namespace ambrel_cli_test {
namespace {

TEST(CliVersion, NamesTheToolTheLoadedLibraryAndLittleCms) {
    const ToolRun run = RunTool({"--version"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string version = AMBREL_PROJECT_VERSION_VALUE;
    EXPECT_EQ(run.out.rfind("ambrel " + version + "\n", 0), 0u) << run.out;
    // The Little CMS this test is built against is the one the tool uses.
    const std::string lcms = std::to_string(LCMS_VERSION / 1000) + "." +
                             std::to_string(LCMS_VERSION % 1000 / 10);
    EXPECT_NE(run.out.find("Little CMS: " + std::string(AMBREL_LCMS2_VERSION_VALUE) + " (reports " +
                           lcms + " at run time)"),
              std::string::npos)
        << run.out;
    const JsonValue doc = RunTool({"--version", "--json"}).Json();
    EXPECT_EQ(doc["library"].String(), version);
    EXPECT_EQ(doc["littleCmsEncoded"].Number(), LCMS_VERSION);
    const std::string file = doc["libraryFile"].String();
    struct stat info;
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    EXPECT_NE(file.find("libambrel.so." + version), std::string::npos) << file;
}

// Runs the completion function for a command line whose last word is being typed.
std::string Complete(const std::string& words) {
    TempFolder dir;
    const std::string script = dir.At("complete.sh");
    WriteFileBytes(script, "source '" AMBREL_COMPLETION_PATH_VALUE "'\n"
                           "COMP_WORDS=(" + words + ")\n"
                           "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                           "_ambrel\n"
                           "printf '%s ' \"${COMPREPLY[@]}\" > '" + dir.At("reply") + "'\n");
    const std::string command = "bash '" + script + "'";
    if (std::system(command.c_str()) != 0) return "(bash failed)";
    return ReadFileBytes(dir.At("reply"));
}

TEST(CliCompletion, OffersCommandsOptionsAndValues) {
    const struct {
        const char* words;
        const char* reply;
    } cases[] = {
        {"ambrel r", "ramp reset run "},
        {"ambrel run --d", "--dusk --dawn "},
        {"ambrel run --temperatures 6500:3", "6500:3400 "},
        {"ambrel check", "check-profile "},
        {"ambrel ramp --ex", "--export-icc "},
        {"ambrel ramp --boost", "--boost-warm --boost-neutral "},
        {"ambrel ramp --preset m", "mild "},
        {"ambrel show --plot a.svg --diagram ''", "xy uv "},
        {"ambrel preset s", "strong "},
        {"ambrel reset --", "--json --help "},
    };
    for (const auto& c : cases) EXPECT_EQ(Complete(c.words), c.reply) << c.words;
}

}  // namespace
}  // namespace ambrel_cli_test
