#include "screen/colorimetry_check.h"

#include <cmath>
#include <cstdio>

#include "api/builtin_defaults.h"
#include "colorimetry/white_point_solver.h"

namespace ambrel_tool {
namespace {

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The value of the one that fails, named the way a reader of the profile
// would look for it.
std::string Describe(const char* name, const XYZ& v) {
    const double values[3] = {v.X, v.Y, v.Z};
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(values[i])) return std::string(name) + " " + axes[i] + " is not finite";
    }
    if (!(v.Y > 0.0)) return std::string(name) + " Y = " + Number(v.Y);
    return std::string(name) + " X + Y + Z = " + Number((v.X + v.Y) + v.Z);
}

}  // namespace

std::string UnusableComponent(const DisplayColorContext& context) {
    if (ambrel::HasUsableColorimetry(context)) return std::string();
    // The library's test, one colour at a time among colours it accepts.
    DisplayColorContext probe{};
    ambrel::ApplyBuiltInDefaults(probe);
    const struct {
        const char* name;
        XYZ DisplayColorContext::*field;
    } colours[] = {{"red", &DisplayColorContext::redXYZ},
                   {"green", &DisplayColorContext::greenXYZ},
                   {"blue", &DisplayColorContext::blueXYZ},
                   {"white", &DisplayColorContext::whiteXYZ}};
    for (const auto& c : colours) {
        DisplayColorContext one = probe;
        one.*c.field = context.*c.field;
        if (!ambrel::HasUsableColorimetry(one)) return Describe(c.name, context.*c.field);
    }
    return "the colorimetry";
}

}  // namespace ambrel_tool
