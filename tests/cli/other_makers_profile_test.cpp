// show, ramp, preset and check-profile on the profiles people have: another
// maker's display profile (which set and run take for an output, and the
// library refuses for a host) against the very same profile as the maker
// writes it, which the library itself loads: what the commands describe for
// the one must be what the library computes for the other.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/other_class_profiles.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

class OtherMakers : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        other = dir.At("eizo.icc");
        maker = dir.At("maker.icc");
        crayons = dir.At("Crayons.icc");
        ambrel_test::WriteFile(other, ambrel_test::OtherMakersDisplayProfile());
        ambrel_test::WriteFile(maker, ambrel_test::OtherMakersDisplayProfile(true));
        ambrel_test::WriteFile(crayons, ambrel_test::NamedColourProfile());
    }
    TempFolder dir;
    std::string other, maker, crayons;
};

void ExpectSameNumbers(const JsonValue& a, const JsonValue& b, const std::string& where) {
    if (a.kind == JsonValue::Kind::kNumber) {
        EXPECT_EQ(a.Number(), b.Number()) << where;
        return;
    }
    for (const auto& [key, value] : a.members) ExpectSameNumbers(value, b[key], where + "." + key);
    for (size_t i = 0; i < a.items.size(); ++i) ExpectSameNumbers(a.items[i], b[i], where + "[" + std::to_string(i) + "]");
}

TEST_F(OtherMakers, ShowDescribesAnotherMakersProfileAsAnOutputTakesIt) {
    const ToolRun run = RunTool({"show", other, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const JsonValue doc = run.Json();
    const JsonValue ref = RunTool({"show", maker, "--json"}).Json();
    // The library's own verdict stays in its fields: the defaults, refused.
    EXPECT_EQ(doc["source"].Number(), 2);
    EXPECT_EQ(doc["errorType"].Number(), -3);
    EXPECT_EQ(doc["outputsProfile"]["path"].String(), other);
    EXPECT_TRUE(doc["outputsProfile"]["vcgt"].Bool());
    EXPECT_NE(doc["outputsProfile"]["note"].String().find("the library takes only the maker's profiles"),
              std::string::npos);
    EXPECT_NEAR(doc["white"]["xy"]["x"].Number(), 0.97 / 2.89, 1e-5);
    EXPECT_NEAR(doc["white"]["xy"]["y"].Number(), 1.0 / 2.89, 1e-5);
    EXPECT_EQ(doc["whiteSource"].String(), ref["whiteSource"].String());
    for (const char* key : {"red", "green", "blue", "white", "estimatedCct", "gains", "targets"}) {
        ExpectSameNumbers(ref[key], doc[key], key);
    }
    // The maker's own profile is shown as before: no note.
    EXPECT_TRUE(ref["outputsProfile"].IsNull());
    EXPECT_EQ(ref["source"].Number(), 1);

    const ToolRun text = RunTool({"show", other, "--plot", dir.At("xy.png")});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("note: the library takes only the maker's profiles, and for a host program '" + other +
                            "' gives the built-in defaults (the profile is not the maker's"),
              std::string::npos)
        << text.out;
    EXPECT_FALSE(ReadFileBytes(dir.At("xy.png")).empty());
    EXPECT_EQ(RunTool({"show", maker}).out.find("note: the library takes only"), std::string::npos);
}

TEST_F(OtherMakers, RampComputesWhatTheLibraryComputesForTheMakersCopy) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"ramp", "--strength", "0.7", "--json"}, {"ramp", "--boost-warm", "--json"},
             {"ramp", "--preset", "strong", "--json"}}) {
        std::vector<std::string> a = args, b = args;
        a.insert(a.begin() + 1, other);
        b.insert(b.begin() + 1, maker);
        const ToolRun run = RunTool(a);
        ASSERT_EQ(run.exitCode, 0) << args[1] << ": " << run.err;
        const JsonValue doc = run.Json();
        const JsonValue ref = RunTool(b).Json();
        ExpectSameNumbers(ref["outputRamp"], doc["outputRamp"], args[1]);
        EXPECT_EQ(doc["outputsProfile"]["path"].String(), other);
    }
    const ToolRun csv = RunTool({"ramp", other, "--strength", "0.7", "--csv", "--plot", dir.At("ramp.svg")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("level,red,green,blue\n", 0), 0u);
    EXPECT_NE(csv.err.find("note: the library takes only the maker's profiles"), std::string::npos) << csv.err;
    EXPECT_FALSE(ReadFileBytes(dir.At("ramp.svg")).empty());
}

TEST_F(OtherMakers, PresetSendsNothingForAnotherMakersProfileAndSaysWhy) {
    const ToolRun run = RunTool({"preset", "mild", other, "--json"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("the library takes only the maker's profiles: for a host program '" + other +
                           "' gives the built-in defaults"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nothing was sent"), std::string::npos) << run.err;
    EXPECT_EQ(run.Json()["error"]["kind"].String(), "profile");
}

TEST_F(OtherMakers, ADamagedProfileIsStillAnError) {
    ambrel_test::MakerProfileOptions o;
    o.omit = {"bXYZ"};
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(o);
    layout.manufacturer = ambrel_test::Sig("EIZO");
    ambrel_test::WriteFile(dir.At("nob.icc"), ambrel_test::WriteIcc(layout));
    WriteFileBytes(dir.At("text.icc"), "calibrated on Tuesday\n");
    for (const std::string& file : {dir.At("nob.icc"), dir.At("text.icc"), crayons}) {
        for (const char* command : {"show", "ramp"}) {
            std::vector<std::string> args = {command, file};
            if (std::string(command) == "ramp") args.push_back("--boost-warm");
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, 1) << command << " " << file;
            EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
        }
    }
}

TEST_F(OtherMakers, CheckProfileGivesBothVerdicts) {
    const struct {
        std::string file;
        bool host, outputs;
        const char* outputsWords;
    } cases[] = {
        {other, false, true, "an output takes it"},
        {maker, true, true, "an output takes it"},
        {crayons, false, false, "it is a named colour profile ('nmcl'), not a display profile"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"check-profile", c.file, "--json"});
        EXPECT_EQ(run.exitCode, c.outputs ? 0 : 1) << c.file << ": " << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["verdicts"]["hostPrograms"]["ok"].Bool(), c.host) << c.file;
        EXPECT_EQ(doc["verdicts"]["outputs"]["ok"].Bool(), c.outputs) << c.file;
        EXPECT_NE(doc["verdicts"]["outputs"]["text"].String().find(c.outputsWords), std::string::npos)
            << doc["verdicts"]["outputs"]["text"].String();
        const ToolRun library = RunTool({"check-profile", c.file, "--library"});
        EXPECT_EQ(library.exitCode, c.host ? 0 : 1) << c.file;
        EXPECT_NE(library.out.find("for host programs: "), std::string::npos) << library.out;
        EXPECT_NE(library.out.find("for ambrel's outputs: "), std::string::npos) << library.out;
    }
    const JsonValue doc = RunTool({"check-profile", other, "--json"}).Json();
    EXPECT_TRUE(doc["predictions"]["show"]["ok"].Bool());
    EXPECT_TRUE(doc["predictions"]["ramp"]["ok"].Bool());
    EXPECT_FALSE(doc["predictions"]["preset"]["ok"].Bool());
    EXPECT_NE(doc["verdicts"]["hostPrograms"]["text"].String().find("not the maker's"), std::string::npos);
}

// On Linux the library reaches the screen through its built-in RandR server;
// no message names the Windows driver's registration.
TEST_F(OtherMakers, NoMessageNamesTheWindowsDriversRegistration) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"preset", "mild"}, {"preset", "mild", "--json"}, {"show"}, {"show", "--json"}, {"--version"},
             {"check-profile", maker}, {"preset", "--help"}}) {
        const ToolRun run = RunTool(args);
        for (const std::string& text : {run.out, run.err}) {
            EXPECT_EQ(text.find("IgfxExt"), std::string::npos) << args[0] << ": " << text;
            EXPECT_EQ(text.find("CUIExternal"), std::string::npos) << args[0] << ": " << text;
        }
    }
    const ToolRun preset = RunTool({"preset", "mild", "--json"});
    EXPECT_NE(preset.Json()["resultText"].String().find("the library's built-in RandR server"), std::string::npos);
}

}  // namespace
}  // namespace ambrel_cli_test
