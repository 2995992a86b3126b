// A PATH that gives no usable profile is a failure of show, ramp and preset:
// exit code 1, one line on standard error that names the path and says why,
// and with --json still one JSON document holding the error. Nothing is sent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/icc_writer.h"
#include "support/sysfs_tree.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

std::vector<std::vector<std::string>> CommandsOn(const std::string& path) {
    return {{"show", path}, {"ramp", path, "--strength", "0.75"}, {"preset", "mild", path}};
}

struct Outcome {
    const char* name;
    std::string path;
    const char* kind;
    std::vector<std::string> words;  // each in the stderr line and the JSON message
};

void ExpectFailure(const Outcome& o, const std::vector<std::string>& command) {
    const std::string what = command[0] + " " + o.name;
    std::vector<std::string> args = command;
    const ToolRun text = RunTool(args);
    EXPECT_EQ(text.exitCode, 1) << what;
    ASSERT_EQ(text.ErrLines().size(), 1u) << what << ": " << text.err;
    EXPECT_EQ(text.err.rfind("ambrel " + command[0] + ": ", 0), 0u) << text.err;
    for (const std::string& w : o.words) {
        EXPECT_NE(text.err.find(w), std::string::npos) << what << ": " << text.err;
    }
    if (command[0] == "preset") {
        EXPECT_NE(text.err.find("nothing was sent"), std::string::npos) << text.err;
    }

    args.push_back("--json");
    const ToolRun json = RunTool(args);
    EXPECT_EQ(json.exitCode, 1) << what;
    const JsonValue doc = json.Json();
    EXPECT_EQ(doc["command"].String(), command[0]);
    EXPECT_EQ(doc["path"].String(), o.path);
    EXPECT_EQ(doc["source"].Number(), 2) << what;
    EXPECT_EQ(doc["error"]["kind"].String(), o.kind) << what;
    for (const std::string& w : o.words) {
        EXPECT_NE(doc["error"]["message"].String().find(w), std::string::npos) << what;
    }
}

TEST(CliHonestOutcome, APathThatGivesNoProfileFailsWithItsReason) {
    TempFolder dir;
    const std::string junk = dir.At("junk.icm");
    WriteFileBytes(junk, std::string(300, 'x'));
    ambrel_test::IccProfileLayout foreign = ambrel_test::MakerProfileLayout();
    foreign.creator = ambrel_test::Sig("ABCD");
    const std::string foreignPath = dir.At("foreign.icm");
    ambrel_test::WriteFile(foreignPath, ambrel_test::WriteIcc(foreign));
    ambrel_test::IccProfileLayout neither = ambrel_test::MakerProfileLayout();
    neither.manufacturer = ambrel_test::Sig("APPL");
    neither.creator = 0;
    const std::string neitherPath = dir.At("neither.icm");
    ambrel_test::WriteFile(neitherPath, ambrel_test::WriteIcc(neither));
    ambrel_test::MakerProfileOptions noWhite;
    noWhite.omit = {"wtpt"};
    const std::string noWhitePath = dir.At("no-white.icm");
    ambrel_test::WriteFile(noWhitePath, ambrel_test::MakerProfileBytes(noWhite));

    const std::string defaults = "the built-in defaults apply, as without PATH";
    const Outcome outcomes[] = {
        {"missing", dir.At("no such.icm"), "path", {"'" + dir.At("no such.icm") + "' names no file or folder"}},
        {"junk", junk, "profile", {"'" + junk + "'", "validation status 3", defaults}},
        {"no white", noWhitePath, "profile", {"lacks what the library needs: 'wtpt'", defaults}},
    };
    for (const Outcome& o : outcomes) {
        for (const auto& command : CommandsOn(o.path)) ExpectFailure(o, command);
    }
    // Another maker's display profile: show and ramp describe it as an
    // output takes it (tests/cli/other_makers_profile_test.cpp); a preset
    // goes through the library, which would take the defaults: not sent.
    const std::string makers = "the library takes only the maker's profiles";
    const Outcome others[] = {
        {"foreign creator", foreignPath, "profile", {"creator is 'ABCD'", "only 'QALU' in both", makers}},
        {"foreign manufacturer and creator", neitherPath, "profile",
         {"device manufacturer is 'APPL' and creator is 0x00000000", makers}},
    };
    for (const Outcome& o : others) ExpectFailure(o, {"preset", "mild", o.path});
}

// The base name the library composes here: the BIOS version before its first
// '.', then the adapter and panel identifiers; on a machine without a BIOS
// version or a connected panel, none.
std::string BiosTextHere() {
    std::ifstream in("/sys/class/dmi/id/bios_version");
    std::string text;
    if (!std::getline(in, text)) return std::string();
    return text.substr(0, text.find('.'));
}

TEST(CliHonestOutcome, OnThisMachineAFolderNamesItsBaseNameOrWhyThereIsNone) {
    TempFolder dir;
    const ToolRun run = RunTool({"show", dir.path(), "--json"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    const JsonValue doc = run.Json();
    const JsonValue& folder = doc["folder"];
    EXPECT_EQ(doc["error"]["kind"].String(), "folder");
    EXPECT_EQ(doc["error"]["message"].String() + "\n", run.err.substr(run.err.find(": ") + 2));
    // CSV keeps the library's lines on standard error, but a failure has no CSV.
    const ToolRun csv = RunTool({"ramp", dir.path(), "--strength", "0.75", "--csv"});
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_EQ(csv.ErrLines().size(), 1u) << csv.err;
    if (folder["baseName"].IsNull()) {
        // Nothing to compose from on this machine: the line says so.
        EXPECT_NE(run.err.find("could not compose this machine's profile name ("
                               + folder["baseNameProblem"].String() + ")"),
                  std::string::npos);
        EXPECT_TRUE(folder["candidates"].items.empty());
        return;
    }
    const std::string base = folder["baseName"].String();
    EXPECT_EQ(base.rfind(BiosTextHere() + "_", 0), 0u) << base;
    // Linux paths in what the tool says, whatever the library composes.
    const std::string plain = dir.path() + "/" + base + ".icm";
    const std::string prefixed = dir.path() + "/QALU_" + base + ".icm";
    ASSERT_EQ(folder["candidates"].items.size(), 2u);
    EXPECT_EQ(folder["candidates"][0]["path"].String(), plain);
    EXPECT_EQ(folder["candidates"][1]["path"].String(), prefixed);
    EXPECT_EQ(folder["candidates"][0]["libraryPath"].String(), dir.path() + "\\" + base + ".icm");
    EXPECT_NE(run.err.find("looked for '" + plain + "' and '" + prefixed + "' (base name " + base + ")"),
              std::string::npos) << run.err;

    // A refused file under the composed name: the line names it.
    WriteFileBytes(dir.At(base + ".icm"), std::string(300, 'x'));
    const ToolRun refused = RunTool({"show", dir.path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("the profile '" + plain + "' found for this panel is refused"),
              std::string::npos) << refused.err;
}

// The tool (and the library under it) read this machine's identity from
// /sys/class; in a mount namespace of its own, a fake tree stands there.
ToolRun RunOnMachine(const ambrel_test::SysfsTree& tree, const std::vector<std::string>& args) {
    std::string command = "mount --bind '" + tree.root() + "/class' /sys/class && exec '" +
                          ToolPath() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    return RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c", command});
}

TEST(CliHonestOutcome, TheFolderLineNamesTheBaseNameComposedForThisMachine) {
    // BIOS K3P7Z.204, adapter vendor 1A2B, panel KLM 4C21: K3P7Z_1A2B_8D2D4C21
    // (K, L, M pack as 11 x 1024 + 12 x 32 + 13 = 0x2D8D, low byte first).
    ambrel_test::SysfsTree tree;
    tree.SetBiosVersion("K3P7Z.204");
    tree.AddCard(0, ambrel_test::PciIds{0x1A2B, 0x0C3D, 0, 0, 0x01});
    tree.AddConnector(0, "eDP-1", true, true, ambrel_test::EdidBytes("KLM", 0x4C21));
    if (RunProgram({"unshare", "--mount", "--propagation", "private", "true"}).exitCode != 0) {
        GTEST_SKIP() << "no mount namespace for a fake /sys/class here";
    }
    TempFolder dir;
    const std::string base = "K3P7Z_1A2B_8D2D4C21";
    const std::string plain = dir.path() + "/" + base + ".icm";
    const std::string prefixed = dir.path() + "/QALU_" + base + ".icm";

    const ToolRun missing = RunOnMachine(tree, {"show", dir.path(), "--json"});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.ErrLines().size(), 1u) << missing.err;
    EXPECT_NE(missing.err.find("no profile for this panel in '" + dir.path() + "': looked for '" +
                               plain + "' and '" + prefixed + "' (base name " + base + ")"),
              std::string::npos)
        << missing.err;
    const JsonValue doc = missing.Json();
    EXPECT_EQ(doc["folder"]["baseName"].String(), base);
    EXPECT_FALSE(doc["folder"]["candidates"][0]["exists"].Bool());

    // The prefixed name alone: found, shown with both candidates.
    ambrel_test::WriteFile(dir.At("QALU_" + base + ".icm"), ambrel_test::MakerProfileBytes());
    const ToolRun found = RunOnMachine(tree, {"show", dir.path()});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find("source: 0"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("profile base name: " + base + "\n  missing  " + plain + "\n  found    " +
                             prefixed + "\n"),
              std::string::npos)
        << found.out;

    // A refused profile under the plain name, which the library tries first.
    WriteFileBytes(dir.At(base + ".icm"), std::string(300, 'x'));
    const ToolRun refused = RunOnMachine(tree, {"ramp", dir.path(), "--strength", "0.75", "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("the profile '" + plain + "' found for this panel is refused: the "
                               "reader refuses it: validation status 3"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.Json()["errorType"].Number(), -2);
}

TEST(CliHonestOutcome, AReadOnlyOrHiddenFolderIsNotSearched) {
    ambrel_test::SysfsTree tree;
    tree.SetBiosVersion("K3P7Z.204");
    tree.AddCard(0, ambrel_test::PciIds{0x1A2B, 0x0C3D, 0, 0, 0x01});
    tree.AddConnector(0, "eDP-1", true, true, ambrel_test::EdidBytes("KLM", 0x4C21));
    const bool fakeMachine =
        RunProgram({"unshare", "--mount", "--propagation", "private", "true"}).exitCode == 0;
    TempFolder dir;
    const struct {
        const char* name;
        mode_t mode;
        const char* why;
    } cases[] = {{"profiles", 0555, "a read-only folder"}, {".profiles", 0755, "a hidden folder"}};
    for (const auto& c : cases) {
        const std::string folder = dir.At(c.name);
        ASSERT_EQ(mkdir(folder.c_str(), c.mode), 0);
        // The profile is there under its name; the library still does not look.
        if (c.mode == 0755) {
            ambrel_test::WriteFile(folder + "/K3P7Z_1A2B_8D2D4C21.icm", ambrel_test::MakerProfileBytes());
        }
        const std::vector<std::string> args = {"show", folder, "--json"};
        const ToolRun run = fakeMachine ? RunOnMachine(tree, args) : RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["source"].Number(), 2) << c.name;
        EXPECT_FALSE(doc["folder"]["searched"].Bool()) << c.name;
        if (fakeMachine) {
            EXPECT_NE(run.err.find("does not search '" + folder + "': " + c.why +
                                   " counts as a file path (base name K3P7Z_1A2B_8D2D4C21"),
                      std::string::npos)
                << run.err;
        }
        chmod(folder.c_str(), 0755);
    }
}

TEST(CliHonestOutcome, RefusedColorimetryIsAFailureNotZeroGainsOrABlackRamp) {
    // Green with Y = 0: the profile loads, the library prepares no gains, every
    // ramp command refuses the zero gains, and no preset is computed or sent.
    ambrel_test::MakerProfileOptions options;
    options.green = {0.3851, 0.0, 0.0971};
    TempFolder dir;
    const std::string path = dir.At("dark-green.icm");
    ambrel_test::WriteFile(path, ambrel_test::MakerProfileBytes(options));
    const struct {
        std::vector<std::string> args;
        const char* words;
    } cases[] = {
        {{"show", path}, "CCTAPI command 1 gave -1"},
        {{"ramp", path, "--strength", "0.75"}, "CCTAPI command 2 gave -1"},
        {{"ramp", path, "--boost-warm"}, "CCTAPI command 3 gave -1"},
        {{"ramp", path, "--strength", "1.25", "--absolute"}, "CCTAPI command 1 gave -1"},
        {{"ramp", path, "--preset", "mild"}, "mild preset's gains are not all finite and positive"},
        {{"preset", "strong", path}, "strong preset's gains are not all finite and positive"},
        {{"preset", "neutral", path}, "nothing was sent"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.words;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["source"].Number(), 1);
        EXPECT_EQ(doc["error"]["kind"].String(), "refused");
        EXPECT_FALSE(doc.Has("outputRamp"));
    }
}

}  // namespace
}  // namespace ambrel_cli_test
