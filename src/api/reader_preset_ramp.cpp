#include "api/reader_presets.h"

#include "colorimetry/ramp_resample.h"

namespace ambrel {

bool ComputeReaderPreset(DisplayColorContext& context, int32_t mode, int32_t& level,
                         WhitePointSolution* solution) {
    if (mode == 0) {
        if (!IsUsableGainTriple(context.neutralGains)) return false;
        ResampleRamp(context.outputRamp, context.neutralGains, context.baseRamp);
        level = kNeutralLevel;
        return true;
    }
    if (!HasUsableColorimetry(context)) return false;
    const Chromaticity& target = mode == 1 ? kMildReaderTarget : kStrongReaderTarget;
    // Solved without the ramp first, so that a refusal leaves outputRamp as it was.
    const GainTriple gains = SolveWhitePointGains(
        context.redXYZ, context.greenXYZ, context.blueXYZ, context.whiteXYZ, FixedChromaticity,
        target, 0, 0, nullptr, nullptr, solution);
    if (!IsUsableGainTriple(gains)) return false;
    ResampleRamp(context.outputRamp, gains, context.baseRamp);
    if (mode == 1) {
        context.mildReaderGains = gains;
        level = kMildReaderLevel;
    } else {
        context.strongReaderGains = gains;
        level = kStrongReaderLevel;
    }
    return true;
}

}  // namespace ambrel
