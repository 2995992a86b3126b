// A monitor's gamma ramp through its own device context (one a monitor,
// never the whole screen's): 256 entries a channel, as GDI takes them.
// Calls go through the GDI table of the gamma server (gdi_calls.h), so a
// test can stand in for Windows.
#pragma once

#include <string>

#include "ambrel/ambrel.h"

namespace ambrel_platform {

inline constexpr int kDeviceGammaSize = 256;

// The ramp the monitor holds; false with the reason.
bool ReadDeviceGamma(const std::string& device, ColorRamp* ramp, std::string* why);

// What the system answered to the ramp; Windows may answer TRUE and drop
// it, so a caller reads it back.
bool WriteDeviceGamma(const std::string& device, const ColorRamp& ramp, std::string* why);

}  // namespace ambrel_platform
