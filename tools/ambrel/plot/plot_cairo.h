// Pictures of a ramp and of a panel's chromaticities, drawn with Cairo as PNG
// or SVG by the file's extension.
#pragma once

#include <string>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

enum class PlotFormat { kPng, kSvg };
// CIE 1931 x, y, or CIE 1976 UCS u', v'.
enum class DiagramKind { kXy, kUv };

// Pixels for PNG, points for SVG.
constexpr int kRampPlotWidth = 800;
constexpr int kRampPlotHeight = 600;
constexpr int kChromaticityPlotWidth = 1040;
constexpr int kChromaticityPlotHeight = 720;

// ".png" or ".svg", in any case; anything else is a usage error.
PlotFormat PlotFormatOf(const std::string& path);
// "xy" or "uv"; anything else is a usage error.
DiagramKind DiagramKindOf(const std::string& name);

struct LabelledPoint {
    std::string label;
    Chromaticity xy;
};

struct ChromaticityPicture {
    DiagramKind diagram = DiagramKind::kXy;
    std::string title;
    Chromaticity red, green, blue, white;
    std::vector<LabelledPoint> targets;
};

// Each returns an empty text on success, else what went wrong.
std::string WriteRampPlot(const std::string& path, const std::string& title,
                          const ColorRamp& baseRamp, const ColorRamp& outputRamp);
std::string WriteChromaticityPlot(const std::string& path, const ChromaticityPicture& picture);

}  // namespace ambrel_tool
