// ambrel check-profile end to end.
#include <gtest/gtest.h>

#include "support/icc_writer.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

TEST(CliCheckProfile, AFileThatIsNoProfileIsACriticalErrorAndWouldNotLoad) {
    TempFolder dir;
    const std::string path = dir.At("junk.icm");
    WriteFileBytes(path, std::string(300, 'x'));
    const ToolRun run = RunTool({"check-profile", path, "--json"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    const JsonValue doc = run.Json();
    EXPECT_TRUE(doc["available"].Bool());
    EXPECT_EQ(doc["validation"]["status"].Number(), 3);
    EXPECT_TRUE(doc["header"].IsNull());
    EXPECT_EQ(doc["load"]["result"].Number(), -2);
}

TEST(CliCheckProfile, WhatIsNoProfileFileFailsWithItsReason) {
    TempFolder dir;
    const struct {
        std::string path;
        const char* words;
    } cases[] = {
        {dir.At("missing.icm"), "names no file or folder"},
        {dir.path(), "is a folder; check-profile reads one profile file"},
        {"/dev/null", "is not a regular file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"check-profile", c.path, "--json"});
        EXPECT_EQ(run.exitCode, 1) << c.path;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("'" + c.path + "' " + c.words), std::string::npos) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["error"]["kind"].String(), "path");
        EXPECT_EQ(doc["path"].String(), c.path);
    }
}

// What show, ramp, preset and the output commands would do: a profile the
// library loads but whose colorimetry CCTAPI command 1 refuses names the
// number, as show would fail on it.
TEST(CliCheckProfile, PredictsWhatTheCommandsWouldDo) {
    TempFolder dir;
    ambrel_test::MakerProfileOptions negative;
    negative.blue = {0.1431, -0.072125, 0.7141};
    ambrel_test::WriteFile(dir.At("negative.icm"), ambrel_test::MakerProfileBytes(negative));
    const ToolRun refused = RunTool({"check-profile", dir.At("negative.icm"), "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    ASSERT_EQ(refused.ErrLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find("refuses its colorimetry (CCTAPI command 1 gives -1): blue Y = -0.0"),
              std::string::npos)
        << refused.err;
    const JsonValue doc = refused.Json();
    EXPECT_EQ(doc["load"]["result"].Number(), 0);
    EXPECT_EQ(doc["predictions"]["prepareGains"]["result"].Number(), -1);
    EXPECT_EQ(doc["predictions"]["prepareGains"]["refusedComponent"].String().rfind("blue Y = -0.0", 0), 0u);
    for (const char* command : {"show", "ramp", "preset", "outputs"}) {
        EXPECT_FALSE(doc["predictions"][command]["ok"].Bool()) << command;
    }
    // show agrees.
    EXPECT_EQ(RunTool({"show", dir.At("negative.icm")}).exitCode, 1);

    ambrel_test::WriteFile(dir.At("panel.icm"), ambrel_test::MakerProfileBytes());
    const JsonValue good = RunTool({"check-profile", dir.At("panel.icm"), "--json"}).Json();
    EXPECT_EQ(good["predictions"]["prepareGains"]["result"].Number(), 0);
    for (const char* command : {"show", "ramp", "preset", "outputs"}) {
        EXPECT_TRUE(good["predictions"][command]["ok"].Bool()) << command;
    }
    // Another maker's profile: the library refuses it, an output takes it,
    // and show describes it so.
    ambrel_test::IccProfileLayout foreign = ambrel_test::MakerProfileLayout();
    foreign.manufacturer = ambrel_test::Sig("EIZO");
    ambrel_test::WriteFile(dir.At("foreign.icm"), ambrel_test::WriteIcc(foreign));
    const JsonValue other = RunTool({"check-profile", dir.At("foreign.icm"), "--json"}).Json();
    EXPECT_TRUE(other["predictions"]["show"]["ok"].Bool());
    EXPECT_FALSE(other["predictions"]["preset"]["ok"].Bool());
    EXPECT_TRUE(other["predictions"]["outputs"]["ok"].Bool());
    const ToolRun text = RunTool({"check-profile", dir.At("foreign.icm")});
    EXPECT_NE(text.out.find("outputs, set, reset  characterises an output"), std::string::npos) << text.out;
}

// A formula-form 'vcgt' is shown as its formula, not as a table of zeros.
TEST(CliCheckProfile, AFormulaVcgtIsShownAsTheFormula) {
    ambrel_test::MakerProfileOptions options;
    options.withVcgt = false;
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    ambrel_test::VcgtFormula formula;
    formula.gamma[0] = 2.2;
    formula.minimum[1] = 0.05;
    formula.maximum[2] = 0.9;
    ambrel_test::IccTagEntry vcgt;
    vcgt.signature = ambrel_test::Sig("vcgt");
    vcgt.data = ambrel_test::VcgtFormulaTag(formula);
    layout.tags.push_back(vcgt);
    TempFolder dir;
    ambrel_test::WriteFile(dir.At("formula.icm"), ambrel_test::WriteIcc(layout));
    const JsonValue doc = RunTool({"check-profile", dir.At("formula.icm"), "--json"}).Json();
    const JsonValue& item = doc["items"]["vcgt"];
    EXPECT_EQ(item["form"].String(), "formula");
    EXPECT_TRUE(item["table"].IsNull());
    EXPECT_NEAR(item["formula"]["red"]["gamma"].Number(), 2.2, 1.0 / 65536);
    EXPECT_NEAR(item["formula"]["green"]["minimum"].Number(), 0.05, 1.0 / 65536);
    EXPECT_NEAR(item["formula"]["blue"]["maximum"].Number(), 0.9, 1.0 / 65536);
    // The reader refuses it for an output too, and the reason says why in words.
    EXPECT_FALSE(doc["predictions"]["outputs"]["ok"].Bool());
    EXPECT_NE(doc["predictions"]["outputs"]["text"].String().find("its 'vcgt' is in the formula form"),
              std::string::npos);
    const ToolRun text = RunTool({"check-profile", dir.At("formula.icm")});
    EXPECT_NE(text.out.find("vcgt  formula form (gamma type 1)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("red   gamma 2.2000, from 0.0000 to 1.0000"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("entries 0, 128, 255"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace ambrel_cli_test
