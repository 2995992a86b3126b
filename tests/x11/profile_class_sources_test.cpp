// Profiles that cannot characterise an output, on the suite's Xorg: a text
// file, a printer profile that carries every display tag, and a named colour
// profile as colord installs one (Crayons.icc: v2, class 'nmcl', an 'ncl2'
// tag). Named by the user (--profile, ambrel.conf) each is an error with one
// line and nothing written; found on an X property it is passed over with
// its reason for the next source.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/other_class_profiles.h"
#include "support/running_tool.h"
#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "support/x11/x11_fixture.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

std::string Text(const IccBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

size_t Lines(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

class ProfileClassSources : public XorgSuite {
public:
    std::string text, printer, crayons, display;

protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        output0 = x->GammaOutput(&crtc0, nullptr);
        ASSERT_NE(output0, 0u);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
        unsetenv("WAYLAND_DISPLAY");
        text = files.At("notes.icc");
        printer = files.At("printer.icc");
        crayons = files.At("Crayons.icc");
        display = files.At("display.icc");
        cli::WriteFileBytes(text, "calibrated on Tuesday\n");
        cli::WriteFileBytes(printer, Text(PrinterProfile()));
        cli::WriteFileBytes(crayons, Text(NamedColourProfile()));
        cli::WriteFileBytes(display, Text(OtherMakersDisplayProfile()));
        x->WriteGamma(crtc0, x->Marker(crtc0));
        held0 = x->ReadGamma(crtc0);
    }
    void TearDown() override {
        if (x == nullptr || !propertiesSet) return;
        x->SetOutputIccProfile(output0, "");
        x->SetRootIccProfile("");
    }

    std::unique_ptr<TestDisplay> x;
    RROutput output0 = 0;
    RRCrtc crtc0 = 0;
    Gamma held0;
    bool propertiesSet = false;
    TempFolder runtime, config, files;
};

struct Unusable {
    std::string ProfileClassSources::*file;
    const char* why;
};
const Unusable kUnusable[] = {
    {&ProfileClassSources::text, "the reader refuses it"},
    {&ProfileClassSources::printer, "it is a printer profile ('prtr'), not a display profile"},
    {&ProfileClassSources::crayons, "it is a named colour profile ('nmcl'), not a display profile"},
};

TEST_F(ProfileClassSources, AProfileOnTheCommandLineThatCannotCharacteriseIsAnError) {
    for (const Unusable& u : kUnusable) {
        const std::string& file = this->*u.file;
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"set", "3400", "--profile", "DUMMY0=" + file},
                 {"reset", "--profile", "DUMMY0=" + file},
                 {"outputs", "--profile", "DUMMY0=" + file}}) {
            const cli::ToolRun run = cli::RunTool(args);
            EXPECT_EQ(run.exitCode, 1) << args[0] << " " << file << ": " << run.out << run.err;
            EXPECT_EQ(Lines(run.err), 1u) << run.err;
            EXPECT_NE(run.err.find("'" + file + "' cannot characterise an output: " + u.why), std::string::npos)
                << run.err;
            EXPECT_EQ(x->ReadGamma(crtc0), held0) << args[0] << " " << file;
        }
    }
    // A display profile of another maker is taken as before.
    const cli::ToolRun ok = cli::RunTool({"set", "3400", "--profile", "DUMMY0=" + display});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_FALSE(x->ReadGamma(crtc0) == held0);
}

const std::vector<std::string> kNight = {"run", "--at", "2026-12-24T23:00:00Z", "--fade", "0.2"};
const char kConf[] = "[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\n";

TEST_F(ProfileClassSources, AConfiguredProfileThatCannotCharacteriseEndsTheRunAtStart) {
    config.Write("ambrel/ambrel.conf", std::string(kConf) + "profile = DUMMY0=" + printer + "\n");
    RunningTool run(kNight);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 1) << run.Err();
    EXPECT_EQ(Lines(run.Err()), 1u) << run.Err();
    EXPECT_NE(run.Err().find("'" + printer + "' cannot characterise an output: it is a printer profile"),
              std::string::npos)
        << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(ProfileClassSources, OnSighupAConfiguredProfileThatCannotCharacteriseKeepsTheSettings) {
    config.Write("ambrel/ambrel.conf", kConf);
    RunningTool run(kNight);
    Gamma night0;
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        night0 = x->ReadGamma(crtc0);
        return !(night0 == held0) && run.Err().find("3400") != std::string::npos;
    })) << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    night0 = x->ReadGamma(crtc0);
    config.Write("ambrel/ambrel.conf",
                 "[run]\nlocation = 52.52:13.40\ntemperatures = 6500:4500\nprofile = DUMMY0=" + crayons + "\n");
    run.Signal(SIGHUP);
    const std::string said = "SIGHUP: the configuration is not used: the profile for DUMMY0 cannot be read: '" +
                             crayons + "' cannot characterise an output: it is a named colour profile ('nmcl')";
    EXPECT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return run.Err().find(said) != std::string::npos; }))
        << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(x->ReadGamma(crtc0), night0);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 0) << run.Err();
}

TEST_F(ProfileClassSources, AnOutputPropertyThatCannotCharacteriseIsPassedOverForTheNextSource) {
    propertiesSet = true;
    x->SetOutputIccProfile(output0, Text(NamedColourProfile()));
    x->SetRootIccProfile(Text(OtherMakersDisplayProfile()));
    const cli::ToolRun run = cli::RunTool({"outputs", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const cli::JsonValue doc = run.Json();
    ASSERT_GE(doc["outputs"].items.size(), 1u);
    const cli::JsonValue& profile = doc["outputs"][0]["profile"];
    EXPECT_EQ(profile["source"].String(), "root-window");
    EXPECT_EQ(profile["refused"]["source"].String(), "output-property");
    EXPECT_EQ(profile["refused"]["reason"].String(),
              "it is a named colour profile ('nmcl'), not a display profile");
    // The root window's white, X 0.97 Y 1 Z 0.92.
    EXPECT_NEAR(doc["outputs"][0]["white"]["x"].Number(), 0.97 / 2.89, 1e-4);
    EXPECT_NEAR(doc["outputs"][0]["white"]["y"].Number(), 1.0 / 2.89, 1e-4);
    const cli::ToolRun text = cli::RunTool({"outputs"});
    EXPECT_NE(text.out.find("note: DUMMY0's _ICC_PROFILE is not used (it is a named colour profile ('nmcl'), not a "
                            "display profile); the root window's _ICC_PROFILE stands in"),
              std::string::npos)
        << text.out;

    // A printer profile on the root window too: the defaults, the first refusal said.
    x->SetRootIccProfile(Text(PrinterProfile()));
    const cli::ToolRun defaults = cli::RunTool({"outputs", "--json"});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    const cli::JsonValue d = defaults.Json()["outputs"][0]["profile"];
    EXPECT_EQ(d["source"].String(), "defaults");
    EXPECT_EQ(d["refused"]["source"].String(), "output-property");
}

}  // namespace
