// Drawing pieces the ramp plot and the chromaticity diagram share.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace ambrel_tool {

struct Rgb {
    double r, g, b;
};

using DrawFunction = std::function<void(cairo_t*)>;

// Draws into a PNG or SVG surface of the given size and writes it to path;
// an empty text on success, else what went wrong.
std::string Render(const std::string& path, int width, int height, const DrawFunction& draw);

void Background(cairo_t* cr, int width, int height);
void SetColour(cairo_t* cr, const Rgb& colour);

enum class Align { kLeft, kCentre, kRight };
// Text whose baseline starts (kLeft), is centred (kCentre) or ends (kRight) at x.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size = 12,
          Align align = Align::kLeft);

// How a series' line is stroked. The legend takes the series' own style, so
// an entry always looks like the line it names.
struct LineStyle {
    Rgb colour;
    double opacity;
    double width;
    bool dashed;
};

// Makes style the source, width and dash of the next stroke.
void SetLineStyle(cairo_t* cr, const LineStyle& style);

// A short sample of the line in its style, the label beside it.
void LegendEntry(cairo_t* cr, double x, double y, const LineStyle& style, const std::string& label);

}  // namespace ambrel_tool
