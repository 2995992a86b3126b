// Ambrel_Setting and Ambrel_ResetAll: reading presets sent to the display.
#include "ambrel/ambrel.h"
#include "api/reader_presets.h"
#include "colorimetry/ramp_resample.h"
#include "driver/driver_ramp.h"

using namespace ambrel;

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_Setting(DisplayColorContext* context,
                                                        int32_t mode) {
    // Nothing to compute from, so nothing is sent.
    if (context == nullptr) return AMBREL_REFUSED;
    int32_t level = 0;
    // Gains a ramp cannot be built from would put a black screen on the display.
    if (!ComputeReaderPreset(*context, mode, level)) return AMBREL_REFUSED;
    // The record already holds the new values, whatever the driver answers.
    return SendDriverRamp(context->outputRamp, level);
}

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_ResetAll(void) {
    ColorRamp identity;
    FillIdentityRamp(identity);
    return SendDriverRamp(identity, kNeutralLevel);
}
