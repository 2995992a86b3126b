// The reading presets on a real X server, through the shared library as a
// host loads it: what reaches the CRTC is read back with the test's own RandR
// calls and compared with the record's outputRamp.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <memory>

#include "support/x11/x11_fixture.h"
#include "support/tool_runner.h"
#include "support/host_library.h"
#include "support/temp_folder.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

extern char** environ;

namespace {

class RandrPresets : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        ASSERT_NE(x->GammaOutput(&crtc, &outputName), 0u);
    }
    void TearDown() override { lib().Close(nullptr); }
    const HostLibrary& lib() const { return Library(); }

    // outputRamp as the driver interface hands it on (high bytes only), at
    // the CRTC's gamma size.
    Gamma ExpectedFromRecord(const DisplayColorContext* c) const {
        uint16_t planes[3][256];
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < 256; ++i) {
                planes[p][i] = uint16_t(ReadRampEntry(c, offset::outputRamp, p, i) & 0xFF00);
            }
        }
        return ExpectedGamma(planes, XRRGetCrtcGammaSize(x->display(), crtc));
    }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc = 0;
    std::string outputName;
};

Gamma Identity(int size) {
    uint16_t planes[3][256];
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) planes[p][i] = uint16_t(i * 256);
    }
    return ExpectedGamma(planes, size);
}

int hostErrors = 0;
int HostErrorHandler(Display*, XErrorEvent*) { return ++hostErrors, 0; }
int HostIOErrorHandler(Display*) { return 0; }

}  // namespace

TEST_F(RandrPresets, EachPresetPutsOutputRampOnTheFirstConnectedCrtc) {
    // The dummy driver's first output is the one connected and driving a CRTC.
    EXPECT_EQ(outputName, "DUMMY0");
    XSetErrorHandler(HostErrorHandler);
    XSetIOErrorHandler(HostIOErrorHandler);
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    for (int32_t mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        x->WriteGamma(crtc, x->Marker(crtc));
        ASSERT_EQ(lib().Setting(c, mode), 0);
        const Gamma want = ExpectedFromRecord(c);
        EXPECT_EQ(x->ReadGamma(crtc), want);
        // The defaults' ramps have no low bytes to cut: the CRTC holds outputRamp itself.
        if (want.plane[0].size() == 256) {
            for (int i = 0; i < 256; ++i) {
                ASSERT_EQ(want.plane[2][size_t(i)], ReadRampEntry(c, offset::outputRamp, 2, i));
            }
        }
    }
    // The warm presets pull blue down: the ramps differ from the identity.
    ASSERT_EQ(lib().Setting(c, 2), 0);
    EXPECT_LT(x->ReadGamma(crtc).plane[2].back(), 65280);
    // The library's handlers were there for its calls only.
    EXPECT_EQ(XSetErrorHandler(nullptr), &HostErrorHandler);
    EXPECT_EQ(XSetIOErrorHandler(nullptr), &HostIOErrorHandler);
    EXPECT_EQ(hostErrors, 0);
}

TEST_F(RandrPresets, ResetAllGivesTheIdentityBack) {
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lib().Setting(c, 2), 0);
    ASSERT_NE(x->ReadGamma(crtc), Identity(XRRGetCrtcGammaSize(x->display(), crtc)));
    ASSERT_EQ(lib().Close(c), 0);
    EXPECT_EQ(lib().ResetAll(), 0);  // no context open
    EXPECT_EQ(x->ReadGamma(crtc), Identity(XRRGetCrtcGammaSize(x->display(), crtc)));
}

// DISPLAY is read at every send, so each case counts at once and the live
// display counts again afterwards.
TEST_F(RandrPresets, WithoutAReachableDisplayPresetsGiveMinusElevenAndSendNothing) {
    const std::string nobody = ":" + std::to_string(UnusedDisplayNumber(300));
    const char* cases[] = {nullptr, "", nobody.c_str()};
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    const Gamma marker = x->Marker(crtc);
    x->WriteGamma(crtc, marker);
    for (const char* display : cases) {
        SCOPED_TRACE(display == nullptr ? "(unset)" : display);
        if (display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display, 1);
        }
        EXPECT_EQ(lib().Setting(c, 1), -11);
        EXPECT_EQ(lib().ResetAll(), -11);
        EXPECT_EQ(x->ReadGamma(crtc), marker);
    }
    setenv("DISPLAY", server->name().c_str(), 1);
    EXPECT_EQ(lib().Setting(c, 1), 0);
    EXPECT_EQ(x->ReadGamma(crtc), ExpectedFromRecord(c));
}

// With the only CRTC switched off no output qualifies: the lookup hands out
// no identifier and the settings read is refused.
TEST_F(RandrPresets, NoConnectedOutputWithACrtcGivesMinusEleven) {
    Display* d = x->display();
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    ASSERT_NE(resources, nullptr);
    XRRCrtcInfo* info = XRRGetCrtcInfo(d, resources, crtc);
    ASSERT_NE(info, nullptr);
    std::vector<RROutput> outputs(info->outputs, info->outputs + info->noutput);
    ASSERT_EQ(XRRSetCrtcConfig(d, resources, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0),
              RRSetConfigSuccess);
    RRCrtc none = 0;
    EXPECT_EQ(x->GammaOutput(&none, nullptr), 0u);

    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(lib().Setting(c, 1), -11);
    EXPECT_EQ(lib().ResetAll(), -11);
    const cli::ToolRun show = cli::RunTool({"show"});
    EXPECT_NE(show.out.find("presets reach: none: X display " + server->name() +
                            " has no connected output with a CRTC"),
              std::string::npos)
        << show.out;

    EXPECT_EQ(XRRSetCrtcConfig(d, resources, crtc, CurrentTime, info->x, info->y, info->mode,
                               info->rotation, outputs.data(), int(outputs.size())),
              RRSetConfigSuccess);
    XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(resources);
    EXPECT_EQ(lib().Setting(c, 1), 0);
}

TEST_F(RandrPresets, TheToolShowsTheTargetAndItsPresetsChangeTheScreen) {
    const cli::ToolRun show = cli::RunTool({"show"});
    char crtcText[32];
    std::snprintf(crtcText, sizeof crtcText, "0x%lx", static_cast<unsigned long>(crtc));
    const std::string want = "presets reach: X display " + server->name() + ", output " +
                             outputName + " (CRTC " + crtcText + ", gamma size " +
                             std::to_string(XRRGetCrtcGammaSize(x->display(), crtc)) + ")";
    EXPECT_NE(show.out.find(want), std::string::npos) << show.out;

    const cli::ToolRun preset = cli::RunTool({"preset", "strong", "--json"});
    EXPECT_EQ(preset.exitCode, 0) << preset.err;
    const cli::JsonValue doc = preset.Json();
    EXPECT_TRUE(doc["sent"].Bool());
    const Gamma onScreen = x->ReadGamma(crtc);
    ASSERT_EQ(onScreen.plane[0].size(), 256u);
    const char* channels[] = {"red", "green", "blue"};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(onScreen.plane[p][i],
                      uint16_t(uint32_t(doc["outputRamp"][channels[p]][i].Number()) & 0xFF00))
                << channels[p] << "[" << i << "]";
        }
    }
    EXPECT_EQ(cli::RunTool({"reset"}).exitCode, 0);
    EXPECT_EQ(x->ReadGamma(crtc), Identity(int(onScreen.plane[0].size())));

    unsetenv("DISPLAY");
    EXPECT_NE(cli::RunTool({"show"}).out.find("presets reach: none: DISPLAY is not set\n"),
              std::string::npos);
}

// The X libraries are hidden from a child process (its own dlopen refuses
// them); the display is reachable, so only their absence can stop the send.
TEST_F(RandrPresets, TheLibraryLoadsAndOpensWhereTheXLibrariesCannotBeFound) {
    const Gamma marker = x->Marker(crtc);
    x->WriteGamma(crtc, marker);
    TempFolder capture;
    const std::string outPath = capture.At("out");
    std::vector<std::string> argv = {AMBREL_ABSENT_X_HOST_PATH_VALUE, AMBREL_LIBRARY_PATH_VALUE};
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = cli::ReadFileBytes(outPath);
    // Defaults (source 2), no send, a clean close; the library asked for X
    // and did not get it.
    EXPECT_EQ(out.rfind("source 2 setting -11 reset -11 close 0 refused ", 0), 0u) << out;
    EXPECT_EQ(out.find("refused 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("x-loaded 0"), std::string::npos) << out;
    EXPECT_EQ(x->ReadGamma(crtc), marker);
}
