#include "screen/characterisation_text.h"

#include "cli/terminal_text.h"

namespace ambrel_tool {

std::string WhiteLine(const OutputCharacterisation& c) {
    return Formatted("  white: x %.6f y %.6f, %d K%s", c.whiteXy.x, c.whiteXy.y, c.whiteKelvin,
                     c.whiteKelvinHeld ? " (held at the end of the estimate's 2222..13000 K)" : "");
}

std::string TargetLine(const OutputRamp& r) {
    return Formatted("  target: %d K, x %.6f y %.6f", r.kelvin, r.target.x, r.target.y);
}

std::string GainsLine(const OutputRamp& r) {
    return Formatted("  gains (red, green, blue): %.6f  %.6f  %.6f", r.gains.red, r.gains.green, r.gains.blue);
}

}  // namespace ambrel_tool
