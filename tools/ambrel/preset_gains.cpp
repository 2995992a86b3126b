#include "preset_gains.h"

#include <cmath>

#include "loci.h"

namespace ambrel_tool {
namespace {

struct ChannelDelta {
    double dx;
    double dy;
};

ChannelDelta DeltaOf(const Chromaticity& primary, const Chromaticity& target) {
    return {(target.x - primary.x) / primary.y, (target.y - primary.y) / primary.y};
}

// The brightest white of the target's chromaticity, as gamma-encoded drive levels.
GainTriple ChannelGains(const Chromaticity& r, const Chromaticity& g, const Chromaticity& b,
                        const Chromaticity& t, double lumR, double lumG, double lumB) {
    const ChannelDelta dR = DeltaOf(r, t), dG = DeltaOf(g, t), dB = DeltaOf(b, t);
    const double wR = dB.dy * dG.dx - dB.dx * dG.dy;
    const double wG = dB.dx * dR.dy - dB.dy * dR.dx;
    const double wB = dG.dy * dR.dx - dG.dx * dR.dy;
    const double s = (wG + wR) + wB;
    const double kR = wR / s, kG = wG / s, kB = wB / s;
    const double lR = lumR / kR, lG = lumG / kG, lB = lumB / kB;
    double m = lR;
    if (lR > lG) m = lG;
    if (lB < m) m = lB;
    const double gamma = 0.45454545454545453;
    GainTriple gains = {std::pow((kR * m) / lumR, gamma), std::pow((kG * m) / lumG, gamma),
                        std::pow((kB * m) / lumB, gamma)};
    if (lR == m) {
        gains.red = 1.0;
    } else if (lG == m) {
        gains.green = 1.0;
    } else {
        gains.blue = 1.0;
    }
    return gains;
}

int HeldIndex(double value) {
    if (!(value >= 0.0)) return 0;  // negative or not a number
    if (value >= AMBREL_RAMP_LEVELS - 1) return AMBREL_RAMP_LEVELS - 1;
    return static_cast<int>(value);
}

}  // namespace

bool InsidePrimaryTriangle(const Chromaticity& red, const Chromaticity& green,
                           const Chromaticity& blue, const Chromaticity& target) {
    const double xR = red.x - target.x, yR = red.y - target.y;
    const double xG = green.x - target.x, yG = green.y - target.y;
    const double xB = blue.x - target.x, yB = blue.y - target.y;
    const double c1 = xR * yG - xG * yR;
    const double c2 = xG * yB - yG * xB;
    const double c3 = yR * xB - xR * yB;
    return (c1 > 0 && c2 > 0 && c3 > 0) || (c1 < 0 && c2 < 0 && c3 < 0);
}

void ResampleByGains(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source) {
    const double g[AMBREL_RAMP_PLANES] = {gains.red, gains.green, gains.blue};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            destination.plane[c][i] = source.plane[c][HeldIndex(i * g[c] + 0.5)];
        }
    }
}

PresetRamp ComputePresetRamp(const DisplayColorContext& context, int mode) {
    PresetRamp preset{};
    preset.mode = mode;
    if (mode == 0) {
        preset.target = ChromaticityOf(context.whiteXYZ);
        preset.gains = context.neutralGains;
        preset.level = 0;
    } else {
        const Chromaticity r = ChromaticityOf(context.redXYZ);
        const Chromaticity g = ChromaticityOf(context.greenXYZ);
        const Chromaticity b = ChromaticityOf(context.blueXYZ);
        preset.target = mode == 1 ? kMildReaderTarget : kStrongReaderTarget;
        preset.level = mode == 1 ? -10 : -25;
        if (!InsidePrimaryTriangle(r, g, b, preset.target)) {
            // As the library does: leave the white where it is.
            preset.targetOutsideGamut = true;
            preset.target = ChromaticityOf(context.whiteXYZ);
        }
        preset.gains = ChannelGains(r, g, b, preset.target, context.redXYZ.Y, context.greenXYZ.Y,
                                    context.blueXYZ.Y);
    }
    ResampleByGains(preset.ramp, preset.gains, context.baseRamp);
    return preset;
}

}  // namespace ambrel_tool
