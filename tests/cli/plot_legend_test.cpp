// The ramp plot's legend strokes each kind of line as the plot strokes it:
// read back from the SVG the tool writes, every dash pattern and width a
// curve is drawn with has a legend entry drawn the same way.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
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
    std::istringstream items(style);
    std::string item;
    while (std::getline(items, item, ';')) {
        if (item.compare(0, name.size() + 1, name + ":") == 0) return item.substr(name.size() + 1);
    }
    return std::string();
}

// The text between from and the next quote, after the first from at or past at.
bool Attribute(const std::string& svg, const std::string& from, size_t* at, std::string* value) {
    const size_t start = svg.find(from, *at);
    if (start == std::string::npos) return false;
    const size_t end = svg.find('"', start + from.size());
    if (end == std::string::npos) return false;
    *value = svg.substr(start + from.size(), end - start - from.size());
    *at = end + 1;
    return true;
}

std::vector<SvgStroke> Strokes(const std::string& svg) {
    std::vector<SvgStroke> strokes;
    size_t at = 0;
    std::string style, path;
    while (Attribute(svg, "<path style=\"", &at, &style) && Attribute(svg, " d=\"", &at, &path)) {
        if (StyleValue(style, "fill") != "none") continue;  // glyphs and backgrounds
        SvgStroke stroke;
        stroke.dash = StyleValue(style, "stroke-dasharray");
        if (stroke.dash.empty()) stroke.dash = "none";
        stroke.width = StyleValue(style, "stroke-width");
        stroke.colour = StyleValue(style, "stroke");
        stroke.path = path;
        strokes.push_back(stroke);
    }
    return strokes;
}

// The points of a path of moves and lines; false for anything else (curves,
// a closed path).
bool LinePoints(const std::string& path, std::vector<std::pair<double, double>>* points) {
    std::istringstream words(path);
    std::string command;
    while (words >> command) {
        if (command != "M" && command != "L") return false;
        double x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        points->push_back({x, y});
    }
    return !points->empty();
}

// "M x y L x2 y": a legend's sample line, a little way to the right.
bool IsLegendSample(const std::string& path) {
    std::vector<std::pair<double, double>> p;
    if (!LinePoints(path, &p) || p.size() != 2) return false;
    const double length = p[1].first - p[0].first;
    return p[0].second == p[1].second && length > 10 && length < 60;
}

// A curve: an open line whose ends differ in both level and output, unlike
// the grid's and the axes' horizontal and vertical lines and the frame.
bool IsCurve(const std::string& path) {
    std::vector<std::pair<double, double>> p;
    if (!LinePoints(path, &p) || p.size() < 2) return false;
    return p.front().first != p.back().first && p.front().second != p.back().second;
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
