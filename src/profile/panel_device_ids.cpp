#include "profile/panel_device_ids.h"

#include <cstring>
#include <cwchar>

#include "platform/win32.h"
#include "profile/text_buffers.h"

namespace ambrel {
namespace {

// Both IDs start their useful part at character 8 (after "PCI\VEN_" and
// "MONITOR\"); the prefixes themselves are not tested.
constexpr size_t kIdStart = 8;
constexpr size_t kVendorLength = 4;
constexpr size_t kMonitorLength = 7;

// A record as the platform fills it, terminated in case it was not.
void Terminate(DISPLAY_DEVICEW& device) {
    device.DeviceName[31] = L'\0';
    device.DeviceID[127] = L'\0';
}

// Converts count characters from character kIdStart of id; false when id is
// shorter or the text does not convert into a kDeviceIdTextSize buffer.
bool TakeIdPart(const WCHAR* id, size_t count, char* out) {
    if (std::wcslen(id) < kIdStart + count) return false;
    const int written = WideCharToMultiByte(CP_ACP, 0, id + kIdStart, static_cast<int>(count),
                                            out, static_cast<int>(kDeviceIdTextSize - 1),
                                            nullptr, nullptr);
    if (written <= 0) return false;
    out[written] = '\0';
    return true;
}

}  // namespace

int FindPanelDeviceIds(char* monitorId, char* vendorId) {
    DISPLAY_DEVICEW adapter;
    std::memset(&adapter, 0, sizeof adapter);
    for (DWORD a = 0;; ++a) {
        if (a > 0) std::memset(&adapter, 0, sizeof adapter);
        adapter.cb = sizeof(DISPLAY_DEVICEW);
        if (!EnumDisplayDevicesW(nullptr, a, &adapter, 0)) return -1;
        Terminate(adapter);

        DISPLAY_DEVICEW monitor;
        for (DWORD m = 0;; ++m) {
            std::memset(&monitor, 0, sizeof monitor);
            monitor.cb = sizeof(DISPLAY_DEVICEW);
            if (!EnumDisplayDevicesW(adapter.DeviceName, m, &monitor, 0)) break;
            Terminate(monitor);
            if ((monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0 ||
                (monitor.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
                continue;
            }
            char monitorText[kDeviceIdTextSize];
            char vendorText[kDeviceIdTextSize];
            if (!TakeIdPart(monitor.DeviceID, kMonitorLength, monitorText) ||
                !TakeIdPart(adapter.DeviceID, kVendorLength, vendorText)) {
                return -1;
            }
            std::memcpy(monitorId, monitorText, kDeviceIdTextSize);
            std::memcpy(vendorId, vendorText, kDeviceIdTextSize);
            return 0;
        }
    }
}

}  // namespace ambrel
