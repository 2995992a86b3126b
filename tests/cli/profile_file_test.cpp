// The subcommands on profiles written by the fixture writer: a maker's
// profile, a foreign one, damaged ones, and one whose white makes the library
// print its warnings (which must stay out of the JSON document).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/icc_writer.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

using ambrel_test::MakerProfileBytes;
using ambrel_test::MakerProfileOptions;

std::string WriteProfile(const TempFolder& dir, const std::string& name,
                         const ambrel_test::IccBytes& bytes) {
    const std::string path = dir.At(name);
    ambrel_test::WriteFile(path, bytes);
    return path;
}

// The colorants as they stand: the illuminant equals the white, so the
// adaptation is the identity.
ambrel_test::IccBytes UnadaptedProfileBytes(const MakerProfileOptions& options) {
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.illuminant = {ambrel_test::S15(options.white[0]), ambrel_test::S15(options.white[1]),
                         ambrel_test::S15(options.white[2])};
    return ambrel_test::WriteIcc(layout);
}

ambrel_test::IccBytes ForeignProfileBytes() {
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout();
    layout.creator = ambrel_test::Sig("ABCD");
    return ambrel_test::WriteIcc(layout);
}

TEST(CliProfile, AMakerProfileCharacterisesThePanel) {
    TempFolder dir;
    const std::string path = WriteProfile(dir, "panel.icm", MakerProfileBytes());
    const ToolRun run = RunTool({"show", path, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue doc = run.Json();
    EXPECT_EQ(doc["source"].Number(), 1);
    EXPECT_FALSE(doc["loadFailed"].Bool());
    EXPECT_NEAR(doc["white"]["XYZ"]["X"].Number(), 0.9505, 1.0 / 65536);
    EXPECT_NEAR(doc["white"]["XYZ"]["Z"].Number(), 1.089, 1.0 / 65536);

    // The profile's own vcgt table is the baseRamp every ramp starts from.
    const JsonValue ramp = RunTool({"ramp", path, "--strength", "1.0", "--json"}).Json();
    const char* planes[] = {"red", "green", "blue"};
    for (int p = 0; p < 3; ++p) {
        for (int i : {0, 17, 128, 255}) {
            const uint16_t expected = ambrel_test::VcgtPattern(p, i);
            EXPECT_EQ(ramp["baseRamp"][planes[p]][size_t(i)].Number(), expected) << p << " " << i;
            EXPECT_EQ(ramp["outputRamp"][planes[p]][size_t(i)].Number(), expected) << p << " " << i;
        }
    }
}

TEST(CliProfile, ShowAndCheckProfileNameTheWhiteTheyUsed) {
    // An sRGB panel in v4 form: D50 in 'wtpt', the published Bradford matrix
    // from D65 in 'chad', the writer's D50-adapted sRGB colorants.
    ambrel_test::IccProfileLayout v4 = ambrel_test::MakerProfileLayout();
    v4.version = 0x04300000;
    v4.tags[ambrel_test::FindEntry(v4, "wtpt")].data = ambrel_test::XyzTagRaw({v4.illuminant});
    ambrel_test::IccTagEntry chad;
    chad.signature = ambrel_test::Sig("chad");
    chad.data = ambrel_test::ChadTag({{{1.0478112, 0.0228866, -0.0501270},
                                       {0.0295424, 0.9904844, -0.0170491},
                                       {-0.0092345, 0.0150436, 0.7521316}}});
    v4.tags.push_back(chad);
    TempFolder dir;
    const struct {
        std::string path;
        const char* key;
        const char* line;
    } cases[] = {
        {WriteProfile(dir, "v4.icm", ambrel_test::WriteIcc(v4)), "chad",
         "white: from 'chad' (v4: 'wtpt' is the PCS illuminant)\n"},
        {WriteProfile(dir, "v2.icm", MakerProfileBytes()), "wtpt", "white: 'wtpt'\n"},
        {"", "defaults", "white: built-in defaults (D65)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> args = {"show"};
        if (!c.path.empty()) args.push_back(c.path);
        const ToolRun text = RunTool(args);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find(c.line), std::string::npos) << text.out;
        args.push_back("--json");
        const JsonValue doc = RunTool(args).Json();
        EXPECT_EQ(doc["whiteSource"].String(), c.key);
        if (!c.path.empty()) {
            const ToolRun check = RunTool({"check-profile", c.path});
            EXPECT_NE(check.out.find(c.line), std::string::npos) << check.out;
            const JsonValue checked = RunTool({"check-profile", c.path, "--json"}).Json();
            EXPECT_EQ(checked["characterisation"]["whiteSource"].String(), c.key);
        }
        // The v4 panel is estimated at its own D65, not at D50's 5000 K.
        EXPECT_NEAR(doc["estimatedCct"]["kelvin"].Number(), 6502, 10);
    }
}

TEST(CliProfile, LibraryWarningsStayOutOfTheJsonDocument) {
    // sRGB primaries with a white of chromaticity (0.52, 0.41): the estimate is
    // held at 2222 K and both relative solves ask for the 4000 K target white.
    MakerProfileOptions options;
    options.red = {0.412456, 0.212673, 0.019334};
    options.green = {0.357576, 0.715152, 0.119192};
    options.blue = {0.180437, 0.072175, 0.950304};
    options.white = {0.52 / 0.41, 1.0, (1.0 - 0.52 - 0.41) / 0.41};
    TempFolder dir;
    const std::string path = WriteProfile(dir, "warm.icm", UnadaptedProfileBytes(options));
    const ToolRun run = RunTool({"show", path, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue doc = run.Json();  // parses: nothing else on standard output
    EXPECT_EQ(doc["source"].Number(), 1);
    const JsonValue& console = doc["console"];
    ASSERT_EQ(console.items.size(), 4u);
    for (size_t i : {0, 2}) {
        EXPECT_EQ(console[i].String(), "CCT out of range!!!");
        EXPECT_EQ(console[i + 1].String(), "Warning!! CCT samller than 4000!!!");
    }
    EXPECT_EQ(doc["statusFlags"].Number(), 0x8 | 0x2);
    std::vector<std::string> names;
    for (const JsonValue& w : doc["warnings"].items) names.push_back(w["name"].String());
    EXPECT_NE(std::find(names.begin(), names.end(), "EstimateBelowRange"), names.end());
    EXPECT_TRUE(doc["estimatedCct"]["clamped"].Bool());

    const ToolRun text = RunTool({"show", path});
    EXPECT_EQ(text.out.rfind("library: CCT out of range!!!\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("0x8   EstimateBelowRange"), std::string::npos) << text.out;

    // ramp prints the open's lines too; its warnings name their bits, not
    // "none" beside them, although command 2 itself clears statusFlags.
    const ToolRun ramp = RunTool({"ramp", path, "--strength", "0.75"});
    EXPECT_EQ(ramp.out.rfind("library: CCT out of range!!!\n", 0), 0u) << ramp.out;
    EXPECT_EQ(ramp.out.find("warnings: none"), std::string::npos) << ramp.out;
    EXPECT_NE(ramp.out.find("0x2   CctBelowRange"), std::string::npos) << ramp.out;
    const JsonValue rampDoc = RunTool({"ramp", path, "--strength", "0.75", "--json"}).Json();
    EXPECT_EQ(rampDoc["statusFlags"].Number(), 0);
    EXPECT_EQ(rampDoc["preparationStatusFlags"].Number(), 0x8 | 0x2);
}

// A panel whose own white is warmer than a target: the target makes the
// screen bluer, and show and preset say so (the cool target is meant to).
TEST(CliProfile, TargetsCoolerThanThePanelSaySo) {
    MakerProfileOptions options;
    options.white = {0.9642, 1.0, 0.8249};  // D50: about 5000 K
    TempFolder dir;
    const std::string path = WriteProfile(dir, "warm-white.icm", MakerProfileBytes(options));
    const JsonValue doc = RunTool({"show", path, "--absolute", "--json"}).Json();
    const int panel = int(doc["estimatedCct"]["kelvin"].Number());
    EXPECT_NEAR(panel, 5000, 10);
    EXPECT_TRUE(doc["targets"]["warm"]["coolerThanPanel"].Bool());
    EXPECT_FALSE(doc["targets"]["cool"]["coolerThanPanel"].Bool());
    EXPECT_TRUE(doc["targets"]["strongReader"]["coolerThanPanel"].Bool());
    const std::string want = "the warm target: 5500 K is cooler than this panel's white, " +
                             std::to_string(panel) + " K: the screen gets bluer";
    EXPECT_EQ(doc["notes"][0].String(), want);
    EXPECT_NE(RunTool({"show", path, "--absolute"}).out.find("note: " + want), std::string::npos);
    const JsonValue preset = RunTool({"preset", "mild", path, "--json"}).Json();
    ASSERT_EQ(preset["notes"].items.size(), 1u);
    EXPECT_NE(preset["notes"][0].String().find("the mild preset: "), std::string::npos);
    EXPECT_NE(preset["notes"][0].String().find("is cooler than this panel's white"), std::string::npos);
    // On a D65 panel nothing is cooler but the cool target.
    EXPECT_TRUE(RunTool({"show", "--json"}).Json()["notes"].items.empty());
}

TEST(CliProfile, ShowGivesTheTargetsTheSolverTookInsideANarrowTriangle) {
    // Estimated at 6307 K: the warm target of 5307 K lies outside the
    // primaries and seven 50 K steps take it to 5657 K; the cool one fits.
    MakerProfileOptions options;
    options.red = {0.28125, 0.25, 0.25};
    options.green = {0.513158, 0.65, 0.547368};
    options.blue = {0.1, 0.1, 0.157143};
    options.white = {0.894408, 1.0, 0.954511};
    TempFolder dir;
    const std::string path = WriteProfile(dir, "narrow.icm", UnadaptedProfileBytes(options));
    const JsonValue relative = RunTool({"show", path, "--json"}).Json();
    EXPECT_EQ(relative["estimatedCct"]["kelvin"].Number(), 6307);
    const JsonValue& warm = relative["targets"]["warm"];
    EXPECT_EQ(warm["requestedKelvin"].Number(), 5307);
    EXPECT_EQ(warm["kelvin"].Number(), 5657);
    EXPECT_TRUE(warm["movedIntoTriangle"].Bool());
    EXPECT_FALSE(relative["targets"]["cool"]["movedIntoTriangle"].Bool());
    EXPECT_EQ(relative["targets"]["cool"]["kelvin"].Number(), 7307);
    // Absolute 5500 K lies outside as well, and the solver keeps the white.
    const JsonValue absolute = RunTool({"show", path, "--absolute", "--json"}).Json();
    const JsonValue& fixed = absolute["targets"]["warm"];
    EXPECT_TRUE(fixed["movedIntoTriangle"].Bool());
    EXPECT_EQ(fixed["x"].Number(), absolute["white"]["xy"]["x"].Number());
    EXPECT_NE(fixed["label"].String().find("the panel white"), std::string::npos);
}

TEST(CliProfile, APresetTargetOutsideThePrimariesGivesTheLibrarysGains) {
    // A narrow triangle around the white that holds neither reader target.
    MakerProfileOptions options;
    options.red = {0.33, 0.32, 0.35};
    options.green = {0.30, 0.36, 0.34};
    options.blue = {0.30, 0.30, 0.40};
    options.white = {0.93, 0.98, 1.09};
    TempFolder dir;
    const std::string path = WriteProfile(dir, "narrow.icm", UnadaptedProfileBytes(options));
    const JsonValue computed = RunTool({"ramp", path, "--preset", "strong", "--json"}).Json();
    EXPECT_TRUE(computed["preset"]["targetOutsideGamut"].Bool());
    EXPECT_EQ(computed["statusFlags"].Number(), 1);
    const JsonValue applied = RunTool({"preset", "strong", path, "--json"}).Json();
    EXPECT_EQ(applied["source"].Number(), 1);
    for (const char* channel : {"red", "green", "blue"}) {
        EXPECT_EQ(applied["gains"][channel].Number(), computed["preset"]["gains"][channel].Number())
            << channel;
    }
}

TEST(CliProfile, CheckProfileAcceptsTheMakersProfile) {
    TempFolder dir;
    const std::string path = WriteProfile(dir, "panel.icm", MakerProfileBytes());
    const ToolRun run = RunTool({"check-profile", path, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonValue doc = run.Json();
    EXPECT_LE(doc["validation"]["status"].Number(), 1);
    EXPECT_EQ(doc["header"]["manufacturer"].String(), "QALU");
    EXPECT_TRUE(doc["header"]["creatorIsMaker"].Bool());
    EXPECT_NEAR(doc["header"]["illuminant"]["X"].Number(), 0.9642, 1.0 / 65536);
    for (const char* tag : {"vcgt", "rXYZ", "gXYZ", "bXYZ", "wtpt"}) {
        EXPECT_TRUE(doc["items"][tag]["present"].Bool()) << tag;
        EXPECT_TRUE(doc["items"][tag]["usable"].Bool()) << tag;
    }
    EXPECT_EQ(doc["items"]["vcgt"]["gammaType"].Number(), 0);
    EXPECT_NEAR(doc["items"]["rXYZ"]["stored"]["X"].Number(), MakerProfileOptions().red[0], 1.0 / 65536);
    EXPECT_EQ(doc["items"]["vcgt"]["table"]["green"][size_t(5)].Number(), ambrel_test::VcgtPattern(1, 5));
    EXPECT_EQ(doc["load"]["result"].Number(), 0);
    EXPECT_NEAR(doc["characterisation"]["white"]["Y"].Number(), 1.0, 1.0 / 65536);
}

TEST(CliProfile, CheckProfileSaysWhyTheLibraryWouldRefuse) {
    TempFolder dir;
    MakerProfileOptions noWhite;
    noWhite.omit = {"wtpt"};
    MakerProfileOptions formTwo;
    formTwo.vcgt.gammaType = 1;
    const struct {
        const char* name;
        ambrel_test::IccBytes bytes;
        int load;
        const char* words;
    } cases[] = {
        {"foreign.icm", ForeignProfileBytes(), -3, "its creator is 'ABCD'"},
        {"no-white.icm", MakerProfileBytes(noWhite), -4, "lacks what the library needs: 'wtpt'"},
        {"gamma-type.icm", MakerProfileBytes(formTwo), -2,
         "validation status 2 (NonCompliant: refused (the load gives -2)), first finding "
         "\"NonCompliant! - vcgtTag - Reserved Value must be zero.\""},
        // The refusal quotes the worst finding, not the warning before it.
        {"warning-first.icm", [&] {
             ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(formTwo);
             layout.illuminant = {ambrel_test::S15(0.9505), ambrel_test::S15(1.0), ambrel_test::S15(1.089)};
             return ambrel_test::WriteIcc(layout);
         }(),
         -2, "first finding \"NonCompliant! - vcgtTag - Reserved Value must be zero.\""},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"check-profile", WriteProfile(dir, c.name, c.bytes), "--library", "--json"});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["load"]["result"].Number(), c.load) << c.name;
        EXPECT_TRUE(doc["characterisation"].IsNull());
        EXPECT_EQ(doc["error"]["message"].String() + "\n", run.err.substr(run.err.find(": ") + 2));
    }
    const JsonValue missing =
        RunTool({"check-profile", dir.At("no-white.icm"), "--json"}).Json();
    EXPECT_FALSE(missing["items"]["wtpt"]["present"].Bool());
    const JsonValue nonCompliant =
        RunTool({"check-profile", dir.At("gamma-type.icm"), "--json"}).Json();
    EXPECT_EQ(nonCompliant["validation"]["status"].Number(), 2);
    const JsonValue& report = nonCompliant["validation"]["report"];
    ASSERT_FALSE(report.items.empty());
    EXPECT_EQ(report[0].String(), "NonCompliant! - vcgtTag - Reserved Value must be zero.");
}

// The tool with a deadline: one that has not ended by then is killed, and
// the run's exit code says so (-1), so a command that waits forever fails
// its test instead of holding up the suite.
ToolRun RunToolWithin(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    TempFolder capture;
    std::vector<std::string> argv = {ToolPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = StartProgram(argv, capture.At("out"), capture.At("err"));
    ToolRun run;
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.err = ReadFileBytes(capture.At("err"));
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFileBytes(capture.At("out"));
    run.err = ReadFileBytes(capture.At("err"));
    return run;
}

// A FIFO where a profile is expected has no writer: reading it would wait
// for ever. Each command says it is no profile file, at once.
TEST(CliProfile, AFifoNamedAsAProfileIsRefusedAtOnce) {
    TempFolder dir;
    const std::string fifo = dir.At("display.icc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"check-profile", fifo},
                                               {"check-profile", fifo, "--json"},
                                               {"show", fifo},
                                               {"preset", "mild", fifo}}) {
        const auto start = std::chrono::steady_clock::now();
        const ToolRun run = RunToolWithin(args, std::chrono::seconds(5));
        const std::string what = args[0] + (args.size() > 2 && args[2] == "--json" ? " --json" : "");
        EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << what;
        EXPECT_EQ(run.ErrLines().size(), 1u) << what << ": " << run.err;
        EXPECT_NE(run.err.find(fifo), std::string::npos) << what << ": " << run.err;
        // check-profile looks at the file itself; show and preset say what the library's reader made of it.
        const char* expected = args[0] == "check-profile" ? "not a regular file" : "File cannot be read";
        EXPECT_NE(run.err.find(expected), std::string::npos) << what << ": " << run.err;
    }
}

}  // namespace
}  // namespace ambrel_cli_test
