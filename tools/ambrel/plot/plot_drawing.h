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

void LegendEntry(cairo_t* cr, double x, double y, const Rgb& colour, bool dashed,
                 const std::string& label);

}  // namespace ambrel_tool
