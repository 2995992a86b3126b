// The scripted X server carries the library's and the tool's own X traffic:
// the lit outputs it scripts are the ones the tool lists, and the ramp the X
// module writes to a CRTC is the one the server holds and reads back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "x11/scripted_x_server.h"
#include "support/tool_runner.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/outputs.h"
#include "platform/x11/session.h"

using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;
namespace x11 = ambrel_platform;

namespace {

ScriptedScreen TwoOutputs() {
    ScriptedScreen s;
    s.crtcs = {{0x41, 1024}, {0x42, 256}};
    s.outputs = {{0x51, "eDP-1", 0x41, true, ""}, {0x52, "HDMI-1", 0, false, ""},
                 {0x53, "DP-2", 0x42, true, ""}};
    s.primary = 0x53;
    return s;
}

TEST(ScriptedXServer, TheXModuleListsItsLitOutputsAndWritesAndReadsACrtcsGamma) {
    ScriptedXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(TwoOutputs(), &why)) << why;
    setenv("DISPLAY", server.name().c_str(), 1);
    x11::XSession session;
    ASSERT_TRUE(session.Open(&why)) << why;

    std::vector<x11::LitOutput> lit;
    ASSERT_TRUE(x11::ListLitOutputs(session, &lit));
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].name, "eDP-1");
    EXPECT_EQ(lit[0].crtc, 0x41u);
    EXPECT_EQ(lit[0].gammaSize, 1024);
    EXPECT_FALSE(lit[0].primary);
    EXPECT_EQ(lit[1].name, "DP-2");
    EXPECT_TRUE(lit[1].primary);

    // At start the CRTC holds the identity.
    EXPECT_EQ(server.CrtcGamma(0x41).plane[1][1023], 65535);
    EXPECT_EQ(server.CrtcGamma(0x41).plane[1][341], 341 * 65535 / 1023);

    uint16_t planes[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) planes[c][i] = uint16_t(i * (200 + 20 * c));
    }
    ASSERT_TRUE(x11::WriteCrtcGamma(session, 0x41, planes));
    EXPECT_EQ(server.GammaWrites(0x41), 1);
    EXPECT_EQ(server.GammaWrites(0x42), 0);
    EXPECT_EQ(server.CrtcGamma(0x41), ExpectedGamma(planes, 1024));

    x11::CrtcGammaPlanes read;
    ASSERT_TRUE(x11::ReadCrtcGamma(session, 0x41, &read));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(read.plane[c], server.CrtcGamma(0x41).plane[c]);

    // Another program's ramp is what the next read finds.
    Gamma other = server.CrtcGamma(0x42);
    other.plane[0][7] = 1234;
    server.SetCrtcGamma(0x42, other);
    ASSERT_TRUE(x11::ReadCrtcGamma(session, 0x42, &read));
    EXPECT_EQ(read.plane[0][7], 1234);
    EXPECT_FALSE(session.lost());
}

TEST(ScriptedXServer, TheToolListsItsLitOutputsAndSetsTheirGamma) {
    ScriptedXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(TwoOutputs(), &why)) << why;
    setenv("DISPLAY", server.name().c_str(), 1);
    const cli::ToolRun run = cli::RunTool({"outputs", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"eDP-1\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"DP-2\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("HDMI-1"), std::string::npos) << run.out;
    EXPECT_EQ(server.GammaWrites(0x41), 0);

    const cli::ToolRun set = cli::RunTool({"set", "3400"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(server.GammaWrites(0x41), 1);
    EXPECT_EQ(server.GammaWrites(0x42), 1);
    // Warm: blue falls below red at the top of the ramp.
    const Gamma warm = server.CrtcGamma(0x41);
    EXPECT_LT(warm.plane[2].back(), warm.plane[0].back());
}

}  // namespace
