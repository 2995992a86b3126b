// The chromaticity diagram of `ambrel show --plot`: the spectral locus, the
// Planckian and daylight loci of the library's engine, the panel's primaries,
// its white and the targets, with an enlarged view around the white. Both
// axes of every view share one scale, so shapes and distances are true.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "colorimetry/cct_conversions.h"
#include "plot/plot_cairo.h"
#include "plot/plot_drawing.h"
#include "plot/spectral_locus.h"

namespace ambrel_tool {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// ------------------------------------------------------------ projection

struct Point {
    double a, b;  // x, y or u', v'
};

Point Project(DiagramKind kind, const Chromaticity& c) {
    if (kind == DiagramKind::kXy) return {c.x, c.y};
    // CIE 1976 UCS: u' = u and v' = 1.5 v of the engine's CIE 1960 plane.
    const ambrel::UcsPoint p = ambrel::UcsFromChromaticity(c);
    return {p.u, 1.5 * p.v};
}

struct DiagramAxes {
    const char* aName;
    const char* bName;
    double aMax, bMax;  // both start at 0
    double scale;       // pixels per unit, the same on both axes
};

DiagramAxes AxesOf(DiagramKind kind) {
    if (kind == DiagramKind::kXy) return {"CIE 1931 x", "CIE 1931 y", 0.8, 0.9, 680.0};
    return {"CIE 1976 u'", "CIE 1976 v'", 0.65, 0.65, 860.0};
}

// Data to pixels with one scale for both axes.
struct Frame {
    double left, top, scale;
    double aMin, aMax, bMin, bMax;
    double Width() const { return (aMax - aMin) * scale; }
    double Height() const { return (bMax - bMin) * scale; }
    double X(double a) const { return left + (a - aMin) * scale; }
    double Y(double b) const { return top + (bMax - b) * scale; }
};

// ------------------------------------------------------------ colours

constexpr Rgb kLocusColour{0.25, 0.25, 0.25};
constexpr Rgb kPlanckianColour{0.8, 0.4, 0.0};
constexpr Rgb kDaylightColour{0.0, 0.5, 0.7};
constexpr Rgb kTriangleColour{0.5, 0.0, 0.5};
// The loci and the triangle as drawn, and so as the legend shows them.
constexpr LineStyle kLocusLine{kLocusColour, 1, 1.5, false};
constexpr LineStyle kPlanckianLine{kPlanckianColour, 1, 1.5, false};
constexpr LineStyle kDaylightLine{kDaylightColour, 1, 1.5, false};
constexpr LineStyle kTriangleLine{kTriangleColour, 1, 1.5, false};
constexpr Rgb kTargetColours[] = {{0.9, 0.3, 0.0}, {0.0, 0.3, 0.9}, {0.3, 0.3, 0.3},
                                  {0.6, 0.5, 0.0}, {0.6, 0.2, 0.0}};

// ------------------------------------------------------------ the curves

// Beyond 700 nm the locus stays at (0.7347, 0.2653) to four decimals; the
// table's last digits there add only rounding noise.
constexpr double kLocusEndNanometres = 700.0;

std::vector<Point> SpectralCurve(DiagramKind kind) {
    std::vector<Point> points;
    for (const SpectralPoint& p : SpectralLocusFine()) {
        if (p.nanometres > kLocusEndNanometres) break;
        points.push_back(Project(kind, p.xy));
    }
    return points;
}

// The engine's loci hold their temperature to their ranges, so these are the
// ranges drawn: Planckian 1667..25000 K, daylight 4000..25000 K.
std::vector<Point> TemperatureCurve(DiagramKind kind, Chromaticity (*locus)(int32_t), int32_t from,
                                    int32_t to) {
    std::vector<Point> points;
    for (int32_t k = from; k < to; k += k < 10000 ? 25 : 250) points.push_back(Project(kind, locus(k)));
    points.push_back(Project(kind, locus(to)));
    return points;
}

void Polyline(cairo_t* cr, const Frame& f, const std::vector<Point>& points, bool closed) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            cairo_move_to(cr, f.X(points[i].a), f.Y(points[i].b));
        } else {
            cairo_line_to(cr, f.X(points[i].a), f.Y(points[i].b));
        }
    }
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
}

// ------------------------------------------------------------ marked points

struct MarkedPoint {
    std::string label;
    Point at;
    Rgb colour;
};

// Points closer than this in a view are one mark carrying all their numbers.
constexpr double kCoincidencePixels = 5.0;

struct MarkGroup {
    std::vector<size_t> members;  // indices into the marked points, ascending
};

std::vector<MarkGroup> GroupCoinciding(const Frame& f, const std::vector<MarkedPoint>& points) {
    std::vector<MarkGroup> groups;
    for (size_t i = 0; i < points.size(); ++i) {
        bool joined = false;
        for (MarkGroup& g : groups) {
            const MarkedPoint& first = points[g.members.front()];
            const double dx = f.X(points[i].at.a) - f.X(first.at.a);
            const double dy = f.Y(points[i].at.b) - f.Y(first.at.b);
            if (std::hypot(dx, dy) < kCoincidencePixels) {
                g.members.push_back(i);
                joined = true;
                break;
            }
        }
        if (!joined) groups.push_back({{i}});
    }
    return groups;
}

std::string Numbers(const MarkGroup& g) {
    std::string text;
    for (size_t i = 0; i < g.members.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(g.members[i] + 1);
    }
    return text;
}

void Dot(cairo_t* cr, double x, double y, const Rgb& colour, double radius) {
    SetColour(cr, colour);
    cairo_arc(cr, x, y, radius, 0, kTwoPi);
    cairo_fill(cr);
}

void DrawMarks(cairo_t* cr, const Frame& f, const std::vector<MarkedPoint>& points, bool numbered) {
    for (const MarkGroup& g : GroupCoinciding(f, points)) {
        const MarkedPoint& first = points[g.members.front()];
        const double x = f.X(first.at.a), y = f.Y(first.at.b);
        Dot(cr, x, y, first.colour, numbered ? 4 : 3);
        if (numbered) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            Text(cr, x + 6, y - 5, Numbers(g), 11);
        }
    }
}

// ------------------------------------------------------------ labels on the loci

// A short tick across a curve at p, along the unit normal (nx, ny) in pixels,
// with its label beyond the tick.
void Tick(cairo_t* cr, double x, double y, double nx, double ny, const std::string& label,
          double length, double size) {
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + nx * length, y + ny * length);
    cairo_stroke(cr);
    const double lx = x + nx * (length + 3), ly = y + ny * (length + 3) + size * 0.35;
    const Align align = nx > 0.35 ? Align::kLeft : (nx < -0.35 ? Align::kRight : Align::kCentre);
    Text(cr, lx, ly + (ny > 0.35 ? size * 0.4 : (ny < -0.35 ? -size * 0.2 : 0)), label, size, align);
}

// The pixel normal of the curve through before, at, after, on the side away from inside.
void Normal(const Frame& f, const Point& before, const Point& after, const Point& inside,
            const Point& at, double& nx, double& ny) {
    const double tx = f.X(after.a) - f.X(before.a), ty = f.Y(after.b) - f.Y(before.b);
    const double length = std::hypot(tx, ty);
    nx = length > 0 ? -ty / length : 0;
    ny = length > 0 ? tx / length : 1;
    const double towardInside = (f.X(inside.a) - f.X(at.a)) * nx + (f.Y(inside.b) - f.Y(at.b)) * ny;
    if (towardInside > 0) {
        nx = -nx;
        ny = -ny;
    }
}

void WavelengthLabels(cairo_t* cr, const Frame& f, DiagramKind kind) {
    const Point centre = Project(kind, {0.3333, 0.3333});
    SetColour(cr, kLocusColour);
    for (int nm = 460; nm <= 620; nm += 20) {
        const Point at = Project(kind, SpectralChromaticity(nm));
        double nx, ny;
        Normal(f, Project(kind, SpectralChromaticity(nm - 1)), Project(kind, SpectralChromaticity(nm + 1)),
               centre, at, nx, ny);
        Tick(cr, f.X(at.a), f.Y(at.b), nx, ny, std::to_string(nm) + " nm", 6, 10);
    }
}

void KelvinLabels(cairo_t* cr, const Frame& f, DiagramKind kind) {
    // Below the Planckian locus, away from the daylight locus just above it.
    const Point above = Project(kind, {0.3, 0.6});
    SetColour(cr, kPlanckianColour);
    for (int32_t k : {2000, 3000, 4000, 5000, 6500, 10000}) {
        const Point at = Project(kind, ambrel::PlanckianLocusChromaticity(k));
        double nx, ny;
        Normal(f, Project(kind, ambrel::PlanckianLocusChromaticity(k - 50)),
               Project(kind, ambrel::PlanckianLocusChromaticity(k + 50)), above, at, nx, ny);
        Tick(cr, f.X(at.a), f.Y(at.b), nx, ny, std::to_string(k) + " K", 7, 9);
    }
}

// ------------------------------------------------------------ axes

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks over span.
double TickStep(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

int DecimalsOf(double step) {
    return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

void Axes(cairo_t* cr, const Frame& f, double step, bool grid, double size, const char* aName,
          const char* bName) {
    const int decimals = DecimalsOf(step);
    char label[32];
    cairo_set_line_width(cr, 1);
    for (long i = std::lround(std::ceil(f.aMin / step - 1e-9)); i * step <= f.aMax + 1e-9; ++i) {
        const double a = i * step;
        if (grid) {
            cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
            cairo_move_to(cr, f.X(a), f.Y(f.bMin));
            cairo_line_to(cr, f.X(a), f.Y(f.bMax));
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, f.X(a), f.Y(f.bMin));
        cairo_line_to(cr, f.X(a), f.Y(f.bMin) + 4);
        cairo_stroke(cr);
        std::snprintf(label, sizeof label, "%.*f", decimals, a + 0.0);
        Text(cr, f.X(a), f.Y(f.bMin) + 6 + size, label, size, Align::kCentre);
    }
    for (long i = std::lround(std::ceil(f.bMin / step - 1e-9)); i * step <= f.bMax + 1e-9; ++i) {
        const double b = i * step;
        if (grid) {
            cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
            cairo_move_to(cr, f.X(f.aMin), f.Y(b));
            cairo_line_to(cr, f.X(f.aMax), f.Y(b));
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, f.X(f.aMin), f.Y(b));
        cairo_line_to(cr, f.X(f.aMin) - 4, f.Y(b));
        cairo_stroke(cr);
        std::snprintf(label, sizeof label, "%.*f", decimals, b);
        Text(cr, f.X(f.aMin) - 6, f.Y(b) + size * 0.35, label, size, Align::kRight);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, f.left, f.top, f.Width(), f.Height());
    cairo_stroke(cr);
    if (aName == nullptr) return;
    Text(cr, f.left + f.Width() / 2, f.Y(f.bMin) + 2 * size + 14, aName, 12, Align::kCentre);
    cairo_save(cr);
    cairo_translate(cr, f.left - 40, f.top + f.Height() / 2);
    cairo_rotate(cr, -kTwoPi / 4);
    Text(cr, 0, 0, bName, 12, Align::kCentre);
    cairo_restore(cr);
}

// ------------------------------------------------------------ the views

struct Scene {
    DiagramKind kind;
    std::vector<Point> spectral, planckian, daylight, triangle;
    std::vector<MarkedPoint> points;  // the panel white first
};

void DrawContents(cairo_t* cr, const Frame& f, const Scene& s, bool numbered) {
    cairo_save(cr);
    cairo_rectangle(cr, f.left, f.top, f.Width(), f.Height());
    cairo_clip(cr);
    SetLineStyle(cr, kLocusLine);
    Polyline(cr, f, s.spectral, true);
    SetLineStyle(cr, kPlanckianLine);
    Polyline(cr, f, s.planckian, false);
    SetLineStyle(cr, kDaylightLine);
    Polyline(cr, f, s.daylight, false);
    SetLineStyle(cr, kTriangleLine);
    Polyline(cr, f, s.triangle, true);
    DrawMarks(cr, f, s.points, numbered);
    cairo_restore(cr);
}

// The enlarged view: centred on the panel white, wide enough for every point.
Frame EnlargedFrame(const Scene& s, double left, double top, double width, double height) {
    const Point white = s.points.front().at;
    double halfA = 0.012;
    for (const MarkedPoint& m : s.points) {
        halfA = std::max(halfA, 1.2 * std::fabs(m.at.a - white.a));
        halfA = std::max(halfA, 1.2 * std::fabs(m.at.b - white.b) * width / height);
    }
    halfA = std::min(halfA, 0.2);
    const double halfB = halfA * height / width;
    return {left, top, width / (2 * halfA), white.a - halfA, white.a + halfA,
            white.b - halfB, white.b + halfB};
}

std::vector<std::string> Wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line = "   " + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void DrawDiagram(cairo_t* cr, const ChromaticityPicture& p) {
    Background(cr, kChromaticityPlotWidth, kChromaticityPlotHeight);
    const DiagramKind kind = p.diagram;
    const DiagramAxes axes = AxesOf(kind);
    Scene s;
    s.kind = kind;
    s.spectral = SpectralCurve(kind);
    s.planckian = TemperatureCurve(kind, ambrel::PlanckianLocusChromaticity, 1667, 25000);
    s.daylight = TemperatureCurve(kind, ambrel::DaylightLocusChromaticity, 4000, 25000);
    s.triangle = {Project(kind, p.red), Project(kind, p.green), Project(kind, p.blue)};
    s.points.push_back({"panel white", Project(kind, p.white), {0, 0, 0}});
    for (size_t i = 0; i < p.targets.size(); ++i) {
        s.points.push_back({p.targets[i].label, Project(kind, p.targets[i].xy),
                            kTargetColours[i % (sizeof kTargetColours / sizeof kTargetColours[0])]});
    }

    const Frame main{70, 50, axes.scale, 0.0, axes.aMax, 0.0, axes.bMax};
    Axes(cr, main, 0.1, true, 11, axes.aName, axes.bName);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, main.left, 30, p.title, 14);
    DrawContents(cr, main, s, false);
    WavelengthLabels(cr, main, kind);
    KelvinLabels(cr, main, kind);

    const double column = main.left + main.Width() + 70;
    const double viewWidth = kChromaticityPlotWidth - column - 20;
    const Frame view = EnlargedFrame(s, column, 66, viewWidth, viewWidth * 0.8);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, view.left, view.top - 8, "enlarged around the panel white", 11);
    DrawContents(cr, view, s, true);
    Axes(cr, view, TickStep(view.aMax - view.aMin, 5), false, 9, nullptr, nullptr);
    // Where the enlarged view lies in the whole diagram.
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, main.X(view.aMin), main.Y(view.bMax), (view.aMax - view.aMin) * main.scale,
                    (view.bMax - view.bMin) * main.scale);
    cairo_stroke(cr);

    double y = view.top + view.Height() + 40;
    LegendEntry(cr, column, y, kLocusLine, "spectral locus, CIE 1931 2\u00b0, 380..700 nm");
    LegendEntry(cr, column, y += 15, kPlanckianLine, "Planckian locus 1667..25000 K");
    LegendEntry(cr, column, y += 15, kDaylightLine, "daylight locus 4000..25000 K");
    LegendEntry(cr, column, y += 15, kTriangleLine, "panel primaries");
    y += 22;
    char coordinates[64];
    for (size_t i = 0; i < s.points.size(); ++i) {
        const MarkedPoint& m = s.points[i];
        Dot(cr, column + 4, y - 4, m.colour, 4);
        cairo_set_source_rgb(cr, 0, 0, 0);
        const Point xy = {i == 0 ? p.white.x : p.targets[i - 1].xy.x,
                          i == 0 ? p.white.y : p.targets[i - 1].xy.y};
        std::snprintf(coordinates, sizeof coordinates, "  x %.4f  y %.4f", xy.a, xy.b);
        const std::vector<std::string> lines = Wrapped(std::to_string(i + 1) + "  " + m.label + coordinates, 52);
        for (const std::string& l : lines) {
            Text(cr, column + 14, y, l, 10);
            y += 13;
        }
        y += 4;
    }
}

}  // namespace

std::string WriteChromaticityPlot(const std::string& path, const ChromaticityPicture& picture) {
    return Render(path, kChromaticityPlotWidth, kChromaticityPlotHeight,
                  [&](cairo_t* cr) { DrawDiagram(cr, picture); });
}

}  // namespace ambrel_tool
