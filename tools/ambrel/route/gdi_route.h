// The GDI route of ambrel.exe: a ramp on one monitor through the monitor's
// own device context, read back after every write, because Windows may
// answer TRUE and drop a ramp. Drivers (and Wine) keep 8 bits of an entry,
// so the read-back compares each entry's high byte.
#pragma once

#include <string>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// Each entry's high byte as sent.
bool SameHighBytes(const ColorRamp& sent, const ColorRamp& read);

// Puts the ramp on the monitor and reads it back; false with the reason,
// naming the monitor ("\\.\DISPLAY2 kept another ramp than the one set").
bool WriteMonitorRamp(const std::string& device, const ColorRamp& ramp, std::string* why);

// The ramp the monitor holds now; false with the reason.
bool ReadMonitorRamp(const std::string& device, ColorRamp* ramp, std::string* why);

}  // namespace ambrel_tool
