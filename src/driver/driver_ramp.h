// Sending a ramp and a preset level to the display through the driver.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

// 0 when the driver's settings block could be read (block and ramp then sent),
// -11 when it could not or when no driver object could be created.
int32_t SendDriverRamp(const ColorRamp& ramp, int32_t presetLevel);

}  // namespace ambrel
