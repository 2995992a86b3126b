#include "plot_cairo.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "command_line.h"
#include "loci.h"

namespace ambrel_tool {
namespace {

// -------------------------------------------------------------- surfaces

using DrawFunction = std::function<void(cairo_t*)>;

std::string Render(const std::string& path, int width, int height, const DrawFunction& draw) {
    const PlotFormat format = PlotFormatOf(path);
    cairo_surface_t* surface =
        format == PlotFormat::kPng ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)
                                   : cairo_svg_surface_create(path.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == PlotFormat::kPng) {
        status = cairo_surface_write_to_png(surface, path.c_str());
    }
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return "cannot write '" + path + "': " + cairo_status_to_string(status);
    }
    return std::string();
}

// ----------------------------------------------------------- plot frame

// Maps data coordinates into the drawing area inside the margins.
struct Frame {
    double left, top, width, height;
    double xMin, xMax, yMin, yMax;
    double X(double x) const { return left + (x - xMin) / (xMax - xMin) * width; }
    double Y(double y) const { return top + height - (y - yMin) / (yMax - yMin) * height; }
};

void Background(cairo_t* cr, int width, int height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

void Text(cairo_t* cr, double x, double y, const std::string& text, double size = 12) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void Axes(cairo_t* cr, const Frame& f, double xStep, double yStep, const char* xFormat,
          const char* yFormat, const std::string& xLabel, const std::string& yLabel) {
    cairo_set_line_width(cr, 1);
    for (double x = f.xMin; x <= f.xMax + xStep / 2; x += xStep) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, f.X(x), f.Y(f.yMin));
        cairo_line_to(cr, f.X(x), f.Y(f.yMax));
        cairo_stroke(cr);
        char label[32];
        std::snprintf(label, sizeof label, xFormat, x);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Text(cr, f.X(x) - 12, f.Y(f.yMin) + 16, label, 11);
    }
    for (double y = f.yMin; y <= f.yMax + yStep / 2; y += yStep) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, f.X(f.xMin), f.Y(y));
        cairo_line_to(cr, f.X(f.xMax), f.Y(y));
        cairo_stroke(cr);
        char label[32];
        std::snprintf(label, sizeof label, yFormat, y);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Text(cr, f.left - 46, f.Y(y) + 4, label, 11);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, f.left, f.top, f.width, f.height);
    cairo_stroke(cr);
    Text(cr, f.left + f.width / 2 - 30, f.top + f.height + 36, xLabel);
    cairo_save(cr);
    cairo_move_to(cr, f.left - 56, f.top + f.height / 2 + 30);
    cairo_rotate(cr, -1.5707963267948966);
    cairo_set_font_size(cr, 12);
    cairo_show_text(cr, yLabel.c_str());
    cairo_restore(cr);
}

struct Rgb {
    double r, g, b;
};

constexpr Rgb kPlanckianColour{0.8, 0.4, 0.0};
constexpr Rgb kDaylightColour{0.0, 0.5, 0.7};
constexpr Rgb kTriangleColour{0.5, 0.0, 0.5};

void LegendEntry(cairo_t* cr, double x, double y, const Rgb& colour, bool dashed,
                 const std::string& label) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x, y - 4);
    cairo_line_to(cr, x + 24, y - 4);
    cairo_stroke(cr);
    cairo_set_dash(cr, dash, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, x + 30, y, label, 11);
}

// ------------------------------------------------------------ ramp plot

void DrawRamp(cairo_t* cr, const std::string& title, const ColorRamp& base,
              const ColorRamp& output) {
    Background(cr, kRampPlotWidth, kRampPlotHeight);
    const Frame f{80, 50, kRampPlotWidth - 110.0, kRampPlotHeight - 110.0, 0, 256, 0, 65536};
    Axes(cr, f, 32, 8192, "%.0f", "%.0f", "input level", "output level");
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, f.left, 30, title, 14);

    static const Rgb kColours[AMBREL_RAMP_PLANES] = {{0.85, 0.1, 0.1}, {0.1, 0.6, 0.1},
                                                     {0.1, 0.2, 0.9}};
    const double dash[] = {6, 4};
    for (int pass = 0; pass < 2; ++pass) {
        const ColorRamp& ramp = pass == 0 ? base : output;
        for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
            const Rgb colour = kColours[c];
            if (pass == 0) {
                cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.45);
                cairo_set_dash(cr, dash, 2, 0);
                cairo_set_line_width(cr, 1.5);
            } else {
                cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
                cairo_set_dash(cr, dash, 0, 0);
                cairo_set_line_width(cr, 2);
            }
            for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
                const double x = f.X(i), y = f.Y(ramp.plane[c][i]);
                if (i == 0) {
                    cairo_move_to(cr, x, y);
                } else {
                    cairo_line_to(cr, x, y);
                }
            }
            cairo_stroke(cr);
        }
    }
    cairo_set_dash(cr, dash, 0, 0);
    const double lx = f.left + 16, ly = f.top + 20;
    LegendEntry(cr, lx, ly, kColours[0], false, "output red");
    LegendEntry(cr, lx, ly + 16, kColours[1], false, "output green");
    LegendEntry(cr, lx, ly + 32, kColours[2], false, "output blue");
    LegendEntry(cr, lx, ly + 48, {0.4, 0.4, 0.4}, true, "panel's own baseRamp (dashed)");
}

// -------------------------------------------------- chromaticity plot

void Polyline(cairo_t* cr, const Frame& f, const std::vector<Chromaticity>& points, bool closed) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            cairo_move_to(cr, f.X(points[i].x), f.Y(points[i].y));
        } else {
            cairo_line_to(cr, f.X(points[i].x), f.Y(points[i].y));
        }
    }
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, const Frame& f, const Chromaticity& c, const Rgb& colour, double radius) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_arc(cr, f.X(c.x), f.Y(c.y), radius, 0, 6.283185307179586);
    cairo_fill(cr);
}

std::vector<Chromaticity> LocusPoints(Chromaticity (*locus)(int32_t), int32_t from, int32_t to) {
    std::vector<Chromaticity> points;
    for (int32_t k = from; k < to; k += k < 10000 ? 50 : 250) points.push_back(locus(k));
    points.push_back(locus(to));
    return points;
}

struct MarkedPoint {
    std::string label;
    Chromaticity xy;
    Rgb colour;
};

// The loci, the primaries' triangle and the marked points inside frame f,
// clipped to it.
void DrawDiagramContents(cairo_t* cr, const Frame& f, const ChromaticityPicture& p,
                         const std::vector<MarkedPoint>& points, bool numbered) {
    cairo_save(cr);
    cairo_rectangle(cr, f.left, f.top, f.width, f.height);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    Polyline(cr, f, SpectralLocus(), true);
    cairo_set_source_rgb(cr, kPlanckianColour.r, kPlanckianColour.g, kPlanckianColour.b);
    Polyline(cr, f, LocusPoints(PlanckianLocus, 1667, 25000), false);
    cairo_set_source_rgb(cr, kDaylightColour.r, kDaylightColour.g, kDaylightColour.b);
    Polyline(cr, f, LocusPoints(DaylightLocus, 4000, 25000), false);
    cairo_set_source_rgb(cr, kTriangleColour.r, kTriangleColour.g, kTriangleColour.b);
    Polyline(cr, f, {p.red, p.green, p.blue}, true);
    for (size_t i = 0; i < points.size(); ++i) {
        Dot(cr, f, points[i].xy, points[i].colour, numbered ? 4 : 3);
        if (numbered) {
            Text(cr, f.X(points[i].xy.x) + 5, f.Y(points[i].xy.y) - 4, std::to_string(i + 1), 11);
        }
    }
    cairo_restore(cr);
}

void DrawChromaticity(cairo_t* cr, const ChromaticityPicture& p) {
    Background(cr, kChromaticityPlotWidth, kChromaticityPlotHeight);
    const Frame f{70, 50, 620, 610, 0.0, 0.8, 0.0, 0.9};
    Axes(cr, f, 0.1, 0.1, "%.1f", "%.1f", "CIE 1931 x", "CIE 1931 y");
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, f.left, 30, p.title, 14);

    static const Rgb kTargetColours[] = {{0.9, 0.3, 0.0}, {0.0, 0.3, 0.9}, {0.3, 0.3, 0.3},
                                         {0.6, 0.5, 0.0}, {0.6, 0.2, 0.0}};
    std::vector<MarkedPoint> points = {{"panel white", p.white, {0, 0, 0}}};
    for (size_t i = 0; i < p.targets.size(); ++i) {
        const Rgb colour = kTargetColours[i % (sizeof kTargetColours / sizeof kTargetColours[0])];
        points.push_back({p.targets[i].label, p.targets[i].xy, colour});
    }
    DrawDiagramContents(cr, f, p, points, false);

    // The white and the targets lie close together: an enlarged view of the
    // neighbourhood of the white, in the empty corner outside the spectral locus.
    double half = 0.03;
    for (const MarkedPoint& m : points) {
        half = std::max(half, 1.2 * std::max(std::fabs(m.xy.x - p.white.x), std::fabs(m.xy.y - p.white.y)));
    }
    half = std::min(half, 0.2);
    const Frame inset{f.X(0.45), f.Y(0.885), f.X(0.79) - f.X(0.45), f.Y(0.56) - f.Y(0.885),
                      p.white.x - half, p.white.x + half, p.white.y - half * 0.94,
                      p.white.y + half * 0.94};
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, inset.left, inset.top, inset.width, inset.height);
    cairo_fill(cr);
    DrawDiagramContents(cr, inset, p, points, true);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, inset.left, inset.top, inset.width, inset.height);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_rectangle(cr, f.X(inset.xMin), f.Y(inset.yMax), f.X(inset.xMax) - f.X(inset.xMin),
                    f.Y(inset.yMin) - f.Y(inset.yMax));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    Text(cr, inset.left + 4, inset.top + inset.height - 6, "enlarged around the panel white", 10);

    // Legend and the numbered points, beside the diagram.
    const double lx = f.left + f.width + 20;
    double ly = f.top + 10;
    LegendEntry(cr, lx, ly, {0.3, 0.3, 0.3}, false, "spectral locus");
    LegendEntry(cr, lx, ly += 16, kPlanckianColour, false, "Planckian locus 1667..25000 K");
    LegendEntry(cr, lx, ly += 16, kDaylightColour, false, "daylight locus 4000..25000 K");
    LegendEntry(cr, lx, ly += 16, kTriangleColour, false, "panel primaries");
    ly += 30;
    for (size_t i = 0; i < points.size(); ++i) {
        const MarkedPoint& m = points[i];
        cairo_set_source_rgb(cr, m.colour.r, m.colour.g, m.colour.b);
        cairo_arc(cr, lx + 4, ly - 4, 4, 0, 6.283185307179586);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, lx + 14, ly, std::to_string(i + 1) + "  " + m.label, 11);
        char coordinates[64];
        std::snprintf(coordinates, sizeof coordinates, "x %.4f  y %.4f", m.xy.x, m.xy.y);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        Text(cr, lx + 30, ly + 14, coordinates, 10);
        ly += 34;
    }
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    Text(cr, lx, ly + 6, "loci and targets computed by the tool", 10);
    Text(cr, lx, ly + 20, "from the published formulas; the targets", 10);
    Text(cr, lx, ly + 34, "are nominal, before any move back", 10);
    Text(cr, lx, ly + 48, "into the primaries' triangle", 10);
}

}  // namespace

PlotFormat PlotFormatOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return PlotFormat::kPng;
    if (extension == ".svg") return PlotFormat::kSvg;
    throw UsageError("plot file '" + path + "' must end in .png or .svg");
}

std::string WriteRampPlot(const std::string& path, const std::string& title,
                          const ColorRamp& baseRamp, const ColorRamp& outputRamp) {
    return Render(path, kRampPlotWidth, kRampPlotHeight,
                  [&](cairo_t* cr) { DrawRamp(cr, title, baseRamp, outputRamp); });
}

std::string WriteChromaticityPlot(const std::string& path, const ChromaticityPicture& picture) {
    return Render(path, kChromaticityPlotWidth, kChromaticityPlotHeight,
                  [&](cairo_t* cr) { DrawChromaticity(cr, picture); });
}

}  // namespace ambrel_tool
