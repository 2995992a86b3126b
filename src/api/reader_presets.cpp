// Ambrel_Setting and Ambrel_ResetAll: reading presets sent to the display.
#include "ambrel/ambrel.h"
#include "colorimetry/ramp_resample.h"
#include "colorimetry/white_point_solver.h"
#include "driver/driver_ramp.h"

using namespace ambrel;

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_Setting(DisplayColorContext* /*context*/,
                                                        int32_t /*mode*/) {
    return AMBREL_DRIVER_REFUSED;
}

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_ResetAll(void) {
    return AMBREL_DRIVER_REFUSED;
}
