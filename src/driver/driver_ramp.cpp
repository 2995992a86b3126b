#include "driver/driver_ramp.h"

namespace ambrel {

int32_t SendDriverRamp(const ColorRamp& /*ramp*/, int32_t /*presetLevel*/) {
    return AMBREL_DRIVER_REFUSED;
}

}  // namespace ambrel
