// Ambrel_Setting and Ambrel_ResetAll: reading presets sent to the display.
#include "ambrel/ambrel.h"
#include "colorimetry/ramp_resample.h"
#include "colorimetry/white_point_solver.h"
#include "driver/driver_ramp.h"

using namespace ambrel;

namespace {

// Reading targets, as chromaticities of the warmer whites the presets aim at.
constexpr Chromaticity kMildReaderTarget = {0.316103222, 0.343348174};
constexpr Chromaticity kStrongReaderTarget = {0.332753389, 0.357607679};

constexpr int32_t kNeutralLevel = 0;
constexpr int32_t kMildReaderLevel = -10;
constexpr int32_t kStrongReaderLevel = -25;

// Solves a fixed target into gains and resamples baseRamp by them into
// outputRamp. The context's colorimetry is used as the host left it.
GainTriple SolveReaderGains(DisplayColorContext& context, const Chromaticity& target) {
    return SolveWhitePointGains(context.redXYZ, context.greenXYZ, context.blueXYZ,
                                context.whiteXYZ, FixedChromaticity, target, 0, 0,
                                &context.baseRamp, &context.outputRamp, nullptr);
}

}  // namespace

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_Setting(DisplayColorContext* context,
                                                        int32_t mode) {
    // Nothing to compute from, so nothing is sent.
    if (context == nullptr) return AMBREL_REFUSED;
    int32_t level = kNeutralLevel;
    if (mode == 0) {
        ResampleRamp(context->outputRamp, context->neutralGains, context->baseRamp);
    } else if (mode == 1) {
        context->mildReaderGains = SolveReaderGains(*context, kMildReaderTarget);
        level = kMildReaderLevel;
    } else {
        context->strongReaderGains = SolveReaderGains(*context, kStrongReaderTarget);
        level = kStrongReaderLevel;
    }
    // The record already holds the new values, whatever the driver answers.
    return SendDriverRamp(context->outputRamp, level);
}

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_ResetAll(void) {
    ColorRamp identity;
    FillIdentityRamp(identity);
    return SendDriverRamp(identity, kNeutralLevel);
}
