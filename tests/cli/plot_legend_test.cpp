// The ramp plot's legend strokes each kind of line as the plot strokes it:
// read back from the SVG the tool writes, every dash pattern and width a
// curve is drawn with has a legend entry drawn the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

struct SvgStroke {
    std::string dash;  // "none" for a solid line
    std::string width;
    std::string colour;
    std::string path;
};

std::string StyleValue(const std::string& style, const std::string& name) {
    const std::regex pattern("(^|;)" + name + ":([^;]*)");
    std::smatch match;
    return std::regex_search(style, match, pattern) ? match[2].str() : std::string();
}

std::vector<SvgStroke> Strokes(const std::string& svg) {
    std::vector<SvgStroke> strokes;
    const std::regex pathPattern("<path style=\"([^\"]*)\" d=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pathPattern); it != std::sregex_iterator(); ++it) {
        const std::string style = (*it)[1].str();
        if (StyleValue(style, "fill") != "none") continue;  // glyphs and backgrounds
        SvgStroke stroke;
        stroke.dash = StyleValue(style, "stroke-dasharray");
        if (stroke.dash.empty()) stroke.dash = "none";
        stroke.width = StyleValue(style, "stroke-width");
        stroke.colour = StyleValue(style, "stroke");
        stroke.path = (*it)[2].str();
        strokes.push_back(stroke);
    }
    return strokes;
}

// "M x y L x2 y " with x2 a little right of x: a legend's sample line.
bool IsLegendSample(const std::string& path) {
    const std::regex sample("M ([0-9.]+) ([0-9.]+) L ([0-9.]+) ([0-9.]+) ?");
    std::smatch m;
    if (!std::regex_match(path, m, sample)) return false;
    const double length = std::atof(m[3].str().c_str()) - std::atof(m[1].str().c_str());
    return m[2].str() == m[4].str() && length > 10 && length < 60;
}

// A curve: an open line whose ends differ in both level and output, unlike
// the grid's and the axes' horizontal and vertical lines and the frame.
bool IsCurve(const std::string& path) {
    if (path.find('Z') != std::string::npos) return false;
    const std::regex point("[ML] ([-0-9.]+) ([-0-9.]+)");
    std::vector<std::pair<double, double>> points;
    for (auto it = std::sregex_iterator(path.begin(), path.end(), point); it != std::sregex_iterator(); ++it) {
        points.push_back({std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str())});
    }
    if (points.size() < 2) return false;
    return points.front().first != points.back().first && points.front().second != points.back().second;
}

TEST(CliPlotLegend, TheRampLegendStrokesEachLineAsItsCurveIs) {
    TempFolder dir;
    // A strength away from neutral, so the output curves leave the base ramp.
    const ToolRun run = RunTool({"ramp", "--strength", "0.6", "--plot", dir.At("ramp.svg")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<SvgStroke> strokes = Strokes(ReadFileBytes(dir.At("ramp.svg")));

    std::set<std::pair<std::string, std::string>> curveLines, legendLines;
    std::set<std::string> solidCurveColours, solidLegendColours;
    for (const SvgStroke& s : strokes) {
        if (IsCurve(s.path)) {
            curveLines.insert({s.dash, s.width});
            if (s.dash == "none") solidCurveColours.insert(s.colour);
        } else if (IsLegendSample(s.path)) {
            legendLines.insert({s.dash, s.width});
            if (s.dash == "none") solidLegendColours.insert(s.colour);
        }
    }
    // The output planes solid, the base ramp dashed: both kinds are drawn.
    ASSERT_EQ(curveLines.size(), 2u);
    bool dashedCurve = false;
    for (const auto& line : curveLines) {
        dashedCurve = dashedCurve || line.first != "none";
        EXPECT_EQ(legendLines.count(line), 1u)
            << "no legend entry stroked with dash '" << line.first << "' at width " << line.second;
    }
    EXPECT_TRUE(dashedCurve);
    EXPECT_EQ(solidLegendColours, solidCurveColours);
}

}  // namespace
}  // namespace ambrel_cli_test
