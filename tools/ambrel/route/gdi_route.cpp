#include "route/gdi_route.h"

#include "platform/win32/device_gamma.h"

namespace ambrel_tool {

bool SameHighBytes(const ColorRamp& sent, const ColorRamp& read) {
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            if ((sent.plane[c][i] & 0xFF00) != (read.plane[c][i] & 0xFF00)) return false;
        }
    }
    return true;
}

bool WriteMonitorRamp(const std::string& device, const ColorRamp& ramp, std::string* why) {
    if (!ambrel_platform::WriteDeviceGamma(device, ramp, why)) return false;
    ColorRamp read{};
    std::string readWhy;
    if (!ambrel_platform::ReadDeviceGamma(device, &read, &readWhy)) {
        *why = device + " took its ramp but it cannot be read back: " + readWhy;
        return false;
    }
    if (!SameHighBytes(ramp, read)) {
        *why = device + " answered that it took its ramp, but holds another";
        return false;
    }
    return true;
}

bool ReadMonitorRamp(const std::string& device, ColorRamp* ramp, std::string* why) {
    return ambrel_platform::ReadDeviceGamma(device, ramp, why);
}

}  // namespace ambrel_tool
