#include "plot/plot_cairo.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "plot/plot_drawing.h"

namespace ambrel_tool {

// -------------------------------------------------------------- surfaces

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The file written by the tool itself, so a failure gives the system's
// reason ("Permission denied", "No space left on device") and not Cairo's
// "error while writing to output stream".
std::string WriteWhole(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "cannot write '" + path + "': " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int error = !written ? writeError : errno;
        std::remove(path.c_str());
        return "cannot write '" + path + "': " + std::strerror(error);
    }
    return std::string();
}

}  // namespace

std::string Render(const std::string& path, int width, int height, const DrawFunction& draw) {
    const PlotFormat format = PlotFormatOf(path);
    std::string bytes;
    cairo_surface_t* surface =
        format == PlotFormat::kPng
            ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)
            : cairo_svg_surface_create_for_stream(AppendBytes, &bytes, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == PlotFormat::kPng) {
        status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
    }
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return "cannot draw '" + path + "': " + cairo_status_to_string(status);
    }
    return WriteWhole(path, bytes);
}

void Background(cairo_t* cr, int width, int height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

void SetColour(cairo_t* cr, const Rgb& colour) { cairo_set_source_rgb(cr, colour.r, colour.g, colour.b); }

void Text(cairo_t* cr, double x, double y, const std::string& text, double size, Align align) {
    cairo_set_font_size(cr, size);
    double start = x;
    if (align != Align::kLeft) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        start -= align == Align::kRight ? extents.x_advance : extents.x_advance / 2;
    }
    cairo_move_to(cr, start, y);
    cairo_show_text(cr, text.c_str());
}

void SetLineStyle(cairo_t* cr, const LineStyle& style) {
    // Four dashes fit a legend's sample, so it reads as dashed at a glance.
    static const double kDash[] = {6, 4};
    cairo_set_source_rgba(cr, style.colour.r, style.colour.g, style.colour.b, style.opacity);
    cairo_set_line_width(cr, style.width);
    cairo_set_dash(cr, kDash, style.dashed ? 2 : 0, 0);
}

void LegendEntry(cairo_t* cr, double x, double y, const LineStyle& style, const std::string& label) {
    SetLineStyle(cr, style);
    cairo_move_to(cr, x, y - 4);
    cairo_line_to(cr, x + 24, y - 4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, x + 30, y, label, 11);
}

namespace {

// ------------------------------------------------------------ ramp plot

// Input levels across, output levels up: two quantities, two scales.
struct RampFrame {
    double left, top, width, height;
    double X(double level) const { return left + level / 256.0 * width; }
    double Y(double output) const { return top + height - output / 65536.0 * height; }
};

void RampAxes(cairo_t* cr, const RampFrame& f) {
    cairo_set_line_width(cr, 1);
    for (int level = 0; level <= 256; level += 32) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, f.X(level), f.Y(0));
        cairo_line_to(cr, f.X(level), f.Y(65536));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Text(cr, f.X(level), f.Y(0) + 16, std::to_string(level), 11, Align::kCentre);
    }
    for (int output = 0; output <= 65536; output += 8192) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, f.X(0), f.Y(output));
        cairo_line_to(cr, f.X(256), f.Y(output));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Text(cr, f.left - 6, f.Y(output) + 4, std::to_string(output), 11, Align::kRight);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, f.left, f.top, f.width, f.height);
    cairo_stroke(cr);
    Text(cr, f.left + f.width / 2, f.top + f.height + 36, "input level", 12, Align::kCentre);
    cairo_save(cr);
    cairo_move_to(cr, f.left - 58, f.top + f.height / 2 + 30);
    cairo_rotate(cr, -1.5707963267948966);
    cairo_set_font_size(cr, 12);
    cairo_show_text(cr, "output level");
    cairo_restore(cr);
}

void DrawRamp(cairo_t* cr, const std::string& title, const ColorRamp& base,
              const ColorRamp& output) {
    Background(cr, kRampPlotWidth, kRampPlotHeight);
    const RampFrame f{80, 50, kRampPlotWidth - 110.0, kRampPlotHeight - 110.0};
    RampAxes(cr, f);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, f.left, 30, title, 14);

    static const Rgb kColours[AMBREL_RAMP_PLANES] = {{0.85, 0.1, 0.1}, {0.1, 0.6, 0.1},
                                                     {0.1, 0.2, 0.9}};
    // The base ramp faint and dashed under the solid output curves; its legend
    // entry in grey, as it stands for all three planes.
    const LineStyle kBaseLine{{0.4, 0.4, 0.4}, 0.45, 1.5, true};
    const LineStyle kOutputLine{{0, 0, 0}, 1, 2, false};
    for (int pass = 0; pass < 2; ++pass) {
        const ColorRamp& ramp = pass == 0 ? base : output;
        for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
            LineStyle style = pass == 0 ? kBaseLine : kOutputLine;
            style.colour = kColours[c];
            SetLineStyle(cr, style);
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
    cairo_set_dash(cr, nullptr, 0, 0);
    const double lx = f.left + 16, ly = f.top + 20;
    const char* const kPlaneNames[AMBREL_RAMP_PLANES] = {"output red", "output green", "output blue"};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        LineStyle style = kOutputLine;
        style.colour = kColours[c];
        LegendEntry(cr, lx, ly + 16 * c, style, kPlaneNames[c]);
    }
    LineStyle baseEntry = kBaseLine;
    // Opaque in the legend: a faint grey on white would hide the dashes.
    baseEntry.opacity = 1;
    LegendEntry(cr, lx, ly + 48, baseEntry, "panel's own baseRamp (dashed)");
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

DiagramKind DiagramKindOf(const std::string& name) {
    if (name == "xy") return DiagramKind::kXy;
    if (name == "uv") return DiagramKind::kUv;
    throw UsageError("diagram '" + name + "' is neither xy nor uv");
}

std::string WriteRampPlot(const std::string& path, const std::string& title,
                          const ColorRamp& baseRamp, const ColorRamp& outputRamp) {
    return Render(path, kRampPlotWidth, kRampPlotHeight,
                  [&](cairo_t* cr) { DrawRamp(cr, title, baseRamp, outputRamp); });
}

}  // namespace ambrel_tool
