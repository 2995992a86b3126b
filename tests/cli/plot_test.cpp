// --plot writes a valid PNG or SVG of the documented size.
#include <gtest/gtest.h>

#include <cstdint>

#include "cli/tool_runner.h"

namespace ambrel_cli_test {
namespace {

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

void ExpectPng(const std::string& bytes, uint32_t width, uint32_t height) {
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(bytes, 16), width);
    EXPECT_EQ(BigEndian32(bytes, 20), height);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

void ExpectSvg(const std::string& text, int width, int height) {
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"" + std::to_string(width) + "pt\""), std::string::npos);
    EXPECT_NE(text.find("height=\"" + std::to_string(height) + "pt\""), std::string::npos);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
}

TEST(CliPlot, ShowAndRampWritePngAndSvgOfTheirSizes) {
    TempFolder dir;
    const struct {
        std::vector<std::string> args;
        const char* file;
        int width, height;
    } cases[] = {
        {{"show"}, "gamut.png", 1040, 720},
        {{"show", "--absolute"}, "gamut.SVG", 1040, 720},
        {{"ramp", "--strength", "0.75"}, "ramp.png", 800, 600},
        {{"ramp", "--preset", "mild"}, "ramp.svg", 800, 600},
    };
    for (const auto& c : cases) {
        const std::string path = dir.At(c.file);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--plot", path, "--json"});
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.Json()["plot"].String(), path);
        const std::string bytes = ReadFileBytes(path);
        if (std::string(c.file).find(".png") != std::string::npos) {
            ExpectPng(bytes, c.width, c.height);
        } else {
            ExpectSvg(bytes, c.width, c.height);
        }
    }
}

TEST(CliPlot, AnUnwritablePlotFails) {
    TempFolder dir;
    const ToolRun run = RunTool({"show", "--plot", dir.At("no/such/folder/gamut.png")});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos);
}

TEST(CliPlot, ARefusedRampWritesNoPlot) {
    TempFolder dir;
    const ToolRun run = RunTool({"ramp", "--strength", "2", "--plot", dir.At("ramp.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(dir.At("ramp.png")), "");
}

}  // namespace
}  // namespace ambrel_cli_test
