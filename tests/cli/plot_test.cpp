// --plot writes a valid PNG or SVG of the documented size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>

#include "support/tool_runner.h"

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
        {{"show", "--diagram", "uv"}, "uv.png", 1040, 720},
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

// CIE 1931 2-degree chromaticities of the spectrum, 380..700 nm in 10 nm
// steps, as published; the extremes of the drawn locus in x and y.
const double kPublishedLocus[][2] = {
    {0.1741, 0.0050}, {0.1738, 0.0049}, {0.1733, 0.0048}, {0.1726, 0.0048}, {0.1714, 0.0051},
    {0.1689, 0.0069}, {0.1644, 0.0109}, {0.1566, 0.0177}, {0.1440, 0.0297}, {0.1241, 0.0578},
    {0.0913, 0.1327}, {0.0454, 0.2950}, {0.0082, 0.5384}, {0.0039, 0.6548}, {0.0139, 0.7502},
    {0.0743, 0.8338}, {0.1547, 0.8059}, {0.2296, 0.7543}, {0.3016, 0.6923}, {0.3731, 0.6245},
    {0.4441, 0.5547}, {0.5125, 0.4866}, {0.5752, 0.4242}, {0.6270, 0.3725}, {0.6658, 0.3340},
    {0.6915, 0.3083}, {0.7079, 0.2920}, {0.7190, 0.2809}, {0.7260, 0.2740}, {0.7300, 0.2700},
    {0.7320, 0.2680}, {0.7334, 0.2666}, {0.7344, 0.2656}, {0.7347, 0.2653},
};

struct Box {
    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    void Add(double a, double b) {
        left = std::fmin(left, a), right = std::fmax(right, a);
        low = std::fmin(low, b), high = std::fmax(high, b);
    }
};

// The closed paths with many vertices: the spectral locus of each view.
std::vector<Box> LocusPathBoxes(const std::string& svg) {
    std::vector<Box> boxes;
    for (size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
        const size_t end = svg.find('>', at);
        const size_t start = svg.find(" d=\"", at);
        if (start == std::string::npos || start > end) continue;
        const std::string d = svg.substr(start + 4, svg.find('"', start + 4) - (start + 4));
        if (d.find('Z') == std::string::npos || d.find('C') != std::string::npos) continue;
        std::istringstream in(d);
        Box box;
        int vertices = 0;
        for (std::string word; in >> word;) {
            if (word != "M" && word != "L") continue;
            double x = 0, y = 0;
            in >> x >> y;
            box.Add(x, y);
            ++vertices;
        }
        if (vertices >= 100) boxes.push_back(box);
    }
    return boxes;
}

TEST(CliPlot, TheLocusIsDrawnToEqualScaleInBothDiagramsAndBothViews) {
    TempFolder dir;
    for (const char* diagram : {"xy", "uv"}) {
        Box expected;
        for (const auto& p : kPublishedLocus) {
            const double x = p[0], y = p[1];
            if (std::string(diagram) == "xy") {
                expected.Add(x, y);
            } else {
                const double d = -2 * x + 12 * y + 3;  // CIE 1976 UCS
                expected.Add(4 * x / d, 9 * y / d);
            }
        }
        const std::string path = dir.At(std::string("locus-") + diagram + ".svg");
        const ToolRun run = RunTool({"show", "--plot", path, "--diagram", diagram});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Box> boxes = LocusPathBoxes(ReadFileBytes(path));
        ASSERT_EQ(boxes.size(), 2u) << diagram << ": the whole diagram and the enlarged view";
        for (const Box& b : boxes) {
            const double across = (b.right - b.left) / (expected.right - expected.left);
            const double up = (b.high - b.low) / (expected.high - expected.low);
            // The 1 nm curve reaches a hair beyond the 10 nm extremes (0.04 %).
            EXPECT_NEAR(across / up, 1.0, 0.003) << diagram << ": " << across << " px across, " << up
                                                 << " px up per unit";
        }
    }
}

// The system's reason, for PNG and SVG alike, not Cairo's stream error.
TEST(CliPlot, AnUnwritablePlotFailsWithTheSystemsReason) {
    TempFolder dir;
    dir.MakeFolder("taken.svg");
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"show", "--plot", dir.At("no/such/folder/gamut.png")},
         "cannot write '" + dir.At("no/such/folder/gamut.png") + "': No such file or directory"},
        {{"ramp", "--boost-warm", "--plot", dir.At("no/ramp.svg")}, "No such file or directory"},
        {{"show", "--plot", dir.At("taken.svg")}, "cannot write '" + dir.At("taken.svg") + "': Is a directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("output stream"), std::string::npos) << run.err;
    }
}

TEST(CliPlot, ARefusedRampWritesNoPlot) {
    TempFolder dir;
    const ToolRun run = RunTool({"ramp", "--strength", "2", "--plot", dir.At("ramp.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(dir.At("ramp.png")), "");
}

}  // namespace
}  // namespace ambrel_cli_test
