// ambrel --version names what is in use; the bash completion offers the
// commands, options and values the tool takes.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <sys/stat.h>

#include <algorithm>

#include "support/tool_runner.h"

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
        {"ambrel reset --", "--output --profile --via --json --help "},
        {"ambrel s", "show set status "},
        {"ambrel a", "autostart "},
        {"ambrel autostart ''", "on off "},
        {"ambrel set ''", "6500 5500 4500 3400 2700 "},
        {"ambrel set 3400 --b", "--brightness "},
        {"ambrel set 3400 --via c", "colord "},
        {"ambrel set 3400 --via=''", "--via=auto --via=randr --via=colord "},
        {"ambrel outputs --", "--profile --json --help "},
        {"ambrel help ch", "check-profile "},
        // --opt=value as one word, and as the three words bash splits it into.
        {"ambrel ramp --preset=s", "--preset=strong "},
        {"ambrel ramp --diagram = ''", "xy uv "},
        {"ambrel ramp --diagram = u", "uv "},
    };
    for (const auto& c : cases) EXPECT_EQ(Complete(c.words), c.reply) << c.words;
}

// PATH and --profile FILE offer profile files (.icc, .icm) and folders only.
TEST(CliCompletion, OffersProfileFilesForPaths) {
    TempFolder dir;
    dir.Write("panel.icc", std::string("x"));
    dir.Write("other.ICM", std::string("x"));
    dir.Write("notes.txt", std::string("x"));
    dir.MakeFolder("profiles");
    const std::string d = dir.path() + "/";
    const auto sorted = [](const std::string& reply) {
        std::vector<std::string> words;
        std::string word;
        for (char c : reply) {
            if (c == ' ') {
                words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        std::sort(words.begin(), words.end());
        return words;
    };
    const std::vector<std::string> want = {d + "other.ICM", d + "panel.icc", d + "profiles"};
    EXPECT_EQ(sorted(Complete("ambrel show '" + d + "'")), want);
    EXPECT_EQ(sorted(Complete("ambrel check-profile '" + d + "'")), want);
    const std::vector<std::string> option = {"DUMMY1=" + d + "other.ICM", "DUMMY1=" + d + "panel.icc",
                                             "DUMMY1=" + d + "profiles"};
    EXPECT_EQ(sorted(Complete("ambrel set 3400 --profile 'DUMMY1=" + d + "'")), option);
}

}  // namespace
}  // namespace ambrel_cli_test
