#include "api/reader_presets.h"

#include "colorimetry/ramp_resample.h"

namespace ambrel {
namespace {

// Solves a fixed target into gains and resamples baseRamp by them into
// outputRamp. The context's colorimetry is used as the host left it.
GainTriple SolveReaderGains(DisplayColorContext& context, const Chromaticity& target,
                            WhitePointSolution* solution) {
    return SolveWhitePointGains(context.redXYZ, context.greenXYZ, context.blueXYZ,
                                context.whiteXYZ, FixedChromaticity, target, 0, 0,
                                &context.baseRamp, &context.outputRamp, solution);
}

}  // namespace

int32_t ComputeReaderPreset(DisplayColorContext& context, int32_t mode,
                            WhitePointSolution* solution) {
    if (mode == 0) {
        ResampleRamp(context.outputRamp, context.neutralGains, context.baseRamp);
        return kNeutralLevel;
    }
    if (mode == 1) {
        context.mildReaderGains = SolveReaderGains(context, kMildReaderTarget, solution);
        return kMildReaderLevel;
    }
    context.strongReaderGains = SolveReaderGains(context, kStrongReaderTarget, solution);
    return kStrongReaderLevel;
}

}  // namespace ambrel
