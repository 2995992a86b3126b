// An X server whose replies claim more than they carry: each count of each
// reply the library and the tool read, overstated while the reply's length
// stays what the true counts need. The tool and a host loading the library
// must take such a server for a broken one (nothing read from beyond the
// reply, nothing written to the screen), and replies that fill their length
// exactly must still read.
#include <gtest/gtest.h>

#include <cstdlib>

#include "x11/scripted_x_server.h"
#include "support/tool_runner.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/icc_profile_property.h"
#include "platform/x11/outputs.h"
#include "platform/x11/session.h"
#include "support/host_library.h"

using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;
namespace x11 = ambrel_platform;

namespace {

constexpr char kMalformed[] = "the X server sent a malformed reply";

// Bytes of a length that fills whole 4-byte units, so a reply holding them
// has no padding that an overstated count could still fall in.
std::string Filler(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7 + size_t(seed)) % 26);
    return bytes;
}

// Two lit outputs, each name a whole number of units long; both properties set.
ScriptedScreen Screen(Overclaim overclaim, uint32_t by) {
    ScriptedScreen s;
    s.crtcs = {{0x41, 256}, {0x42, 1024}};
    s.outputs = {{0x51, "eDP-", 0x41, true, Filler(64, 1)}, {0x52, "HDMI-1-2", 0x42, true, ""}};
    s.primary = 0x51;
    s.rootIccProfile = Filler(128, 2);
    s.overclaim = overclaim;
    s.overclaimBy = by;
    return s;
}

struct Row {
    Overclaim overclaim;
    const char* name;
    bool libraryReads;  // the library's built-in RandR server asks for this reply
    // Only set and reset read the CRTC's gamma, back after writing it: the
    // write has gone out by the time the lie shows.
    bool afterTheWrite;
};

const Row kRows[] = {
    {Overclaim::kSetupVendor, "setup's vendor", true, false},
    {Overclaim::kGammaSize, "gamma size", false, true},
    {Overclaim::kResourcesCrtcs, "resources' crtcs", true, false},
    {Overclaim::kResourcesOutputs, "resources' outputs", true, false},
    {Overclaim::kResourcesModes, "resources' modes", true, false},
    {Overclaim::kResourcesNames, "resources' names", true, false},
    {Overclaim::kOutputCrtcs, "output info's crtcs", true, false},
    {Overclaim::kOutputModes, "output info's modes", true, false},
    {Overclaim::kOutputClones, "output info's clones", true, false},
    {Overclaim::kOutputName, "output info's name", true, false},
    {Overclaim::kOutputInfoShort, "output info short of its fixed part", true, false},
    {Overclaim::kOutputIccItems, "the output's _ICC_PROFILE items", false, false},
    {Overclaim::kRootIccItems, "the root window's _ICC_PROFILE items", false, false},
};

// The error document's message; empty when the output is no such document.
std::string ErrorMessage(const cli::ToolRun& run) {
    try {
        return run.Json()["error"]["message"].String();
    } catch (const std::exception&) {
        return std::string();
    }
}

class MalformedReplies : public ::testing::Test {
protected:
    void Start(const ScriptedScreen& screen) {
        std::string why;
        ASSERT_TRUE(server.Start(screen, &why)) << why;
        setenv("DISPLAY", server.name().c_str(), 1);
    }
    int Writes() const { return server.GammaWrites(0x41) + server.GammaWrites(0x42); }

    ScriptedXServer server;
};

TEST_F(MalformedReplies, TheToolTakesAReplyThatOverstatesACountForABrokenServer) {
    const std::vector<std::vector<std::string>> commands = {
        {"outputs", "--json"}, {"outputs"}, {"set", "3400"}, {"set", "3400", "--json"}, {"reset"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        Start(Screen(row.overclaim, 4096));
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + (args.back() == "--json" ? " --json" : ""));
            if (row.afterTheWrite && args[0] == "outputs") continue;
            const int before = Writes();
            const cli::ToolRun run = cli::RunTool(args);
            EXPECT_EQ(run.exitCode, 1) << run.err << run.out.substr(0, 300);
            EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
            EXPECT_NE(run.err.find(std::string(kMalformed) + " (X display " + server.name() + ")"),
                      std::string::npos)
                << run.err;
            if (args.back() == "--json") {
                EXPECT_NE(ErrorMessage(run).find(kMalformed), std::string::npos) << run.out;
            } else if (!row.afterTheWrite) {  // else what was written is reported
                EXPECT_EQ(run.out, "");
            }
            // At most the one CRTC whose read-back saw the lie.
            EXPECT_EQ(Writes() - before, row.afterTheWrite ? 1 : 0);
        }
        server.Stop();
    }
}

TEST_F(MalformedReplies, AHostsPresetsGiveTheUnreachableDisplaysCodeAndSendNothing) {
    const ambrel_test::HostLibrary& lib = ambrel_test::Library();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        Start(Screen(row.overclaim, 4096));
        DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", nullptr);
        ASSERT_NE(c, nullptr);
        if (row.libraryReads) {
            EXPECT_EQ(lib.Setting(c, 1), -11);
            EXPECT_EQ(lib.ResetAll(), -11);
            EXPECT_EQ(Writes(), 0);
        } else {  // a lie in a reply it never asks for changes nothing
            EXPECT_EQ(lib.Setting(c, 1), 0);
            EXPECT_EQ(server.GammaWrites(0x41), 1);
        }
        EXPECT_EQ(lib.Close(c), 0);
        server.Stop();
    }
}

// Each count one unit beyond the reply is refused and marks the session
// lost; the same reply with its true counts, filling its length exactly,
// reads whole.
TEST_F(MalformedReplies, ARepliesCountsRightAtItsLengthReadAndOneBeyondDoNot) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A vendor name one byte longer only moves the screens onto bytes the
        // answer still holds; a longer one runs the last screen out of it.
        const uint32_t beyond = row.overclaim == Overclaim::kSetupVendor ? 64 : 1;
        for (uint32_t by : {0u, beyond}) {
            SCOPED_TRACE(by);
            Start(Screen(by == 0 ? Overclaim::kNone : row.overclaim, by));
            x11::XSession session;
            std::string why;
            if (row.overclaim == Overclaim::kSetupVendor && by != 0) {
                EXPECT_FALSE(session.Open(&why));
                EXPECT_EQ(why, std::string(kMalformed) + " (X display " + server.name() + ")");
                server.Stop();
                continue;
            }
            ASSERT_TRUE(session.Open(&why)) << why;
            std::vector<x11::LitOutput> lit;
            x11::CrtcGammaPlanes gamma;
            std::vector<uint8_t> outputProfile, rootProfile;
            const bool read =
                x11::ListLitOutputs(session, &lit) && x11::ReadCrtcGamma(session, 0x42, &gamma) &&
                x11::ReadOutputIccProfile(session, 0x51, 1 << 20, &outputProfile) ==
                    x11::PropertyRead::kRead &&
                x11::ReadRootIccProfile(session, 1 << 20, &rootProfile) == x11::PropertyRead::kRead;
            if (by == 0) {
                ASSERT_TRUE(read);
                ASSERT_EQ(lit.size(), 2u);
                EXPECT_EQ(lit[0].name, "eDP-");
                EXPECT_EQ(lit[1].name, "HDMI-1-2");
                EXPECT_EQ(lit[1].gammaSize, 1024);
                EXPECT_EQ(gamma.plane[2], server.CrtcGamma(0x42).plane[2]);
                EXPECT_EQ(std::string(outputProfile.begin(), outputProfile.end()), Filler(64, 1));
                EXPECT_EQ(std::string(rootProfile.begin(), rootProfile.end()), Filler(128, 2));
                EXPECT_FALSE(session.lost());
            } else {
                EXPECT_FALSE(read);
                EXPECT_TRUE(session.lost());
                EXPECT_EQ(x11::ConnectionLossReason(session),
                          std::string(kMalformed) + " (X display " + server.name() + ")");
                // Nothing more is asked of it.
                uint16_t planes[3][256] = {};
                EXPECT_FALSE(x11::WriteCrtcGamma(session, 0x41, planes));
                EXPECT_EQ(Writes(), 0);
            }
            session.Close();
            server.Stop();
        }
    }
}

}  // namespace
