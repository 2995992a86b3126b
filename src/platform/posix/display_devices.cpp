// EnumDisplayDevicesW over /sys/class/drm: each cardN is an adapter, each of
// its connected connectors a monitor, with the device IDs Windows would give
// the same hardware.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/posix/display_api.h"
#include "platform/posix/edid_identity.h"
#include "platform/posix/sysfs_files.h"
#include "platform/posix/sysfs_root.h"

using ambrel_platform::ListSysfsFolder;
using ambrel_platform::ReadSysfsBytes;
using ambrel_platform::ReadSysfsLine;

namespace {

// Windows' device setup classes of monitors and display adapters.
const wchar_t* const kMonitorClass = L"{4d36e96e-e325-11ce-bfc1-08002be10318}";
const wchar_t* const kDisplayClass = L"{4d36e968-e325-11ce-bfc1-08002be10318}";
const wchar_t* const kClassKey =
    L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\";

struct Monitor {
    std::wstring deviceName;
    std::wstring deviceId;
    std::wstring deviceKey;
    DWORD stateFlags = 0;
};

struct Adapter {
    std::wstring deviceName;
    std::wstring deviceString;
    std::wstring deviceId;
    std::wstring deviceKey;
    DWORD stateFlags = 0;
    std::vector<Monitor> monitors;
};

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring Format(const wchar_t* format, unsigned long a, unsigned long b = 0,
                    unsigned long c = 0, unsigned long d = 0, unsigned long e = 0) {
    wchar_t text[128];
    const int n = std::swprintf(text, 128, format, a, b, c, d, e);
    return n < 0 ? std::wstring() : std::wstring(text);
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Orders "DP-2" before "DP-10".
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            const unsigned long va = std::strtoul(na.c_str(), nullptr, 10);
            const unsigned long vb = std::strtoul(nb.c_str(), nullptr, 10);
            if (va != vb) return va < vb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return (a.size() - i) < (b.size() - j);
}

// A PCI id attribute such as "0x8086"; false when absent or not a number.
bool ReadHexId(const std::string& path, unsigned long* value) {
    std::string text;
    if (!ReadSysfsLine(path, &text) || text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 16);
    return end != text.c_str();
}

// PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssssss&REV_rr; empty for a card that is
// not a PCI device.
std::wstring AdapterDeviceId(const std::string& device) {
    unsigned long vendor = 0, product = 0, subVendor = 0, subDevice = 0, revision = 0;
    if (!ReadHexId(device + "/vendor", &vendor) || !ReadHexId(device + "/device", &product)) {
        return std::wstring();
    }
    ReadHexId(device + "/subsystem_vendor", &subVendor);
    ReadHexId(device + "/subsystem_device", &subDevice);
    ReadHexId(device + "/revision", &revision);
    return Format(L"PCI\\VEN_%04lX&DEV_%04lX&SUBSYS_%04lX%04lX&REV_%02lX", vendor & 0xFFFF,
                  product & 0xFFFF, subDevice & 0xFFFF, subVendor & 0xFFFF, revision & 0xFF);
}

std::wstring DriverName(const std::string& device) {
    char target[4096];
    const ssize_t n = ::readlink((device + "/driver").c_str(), target, sizeof target - 1);
    if (n <= 0) return std::wstring();
    target[n] = '\0';
    const std::string link(target);
    const size_t slash = link.find_last_of('/');
    return Widen(slash == std::string::npos ? link : link.substr(slash + 1));
}

// The whole display topology, read afresh: Windows reports the state of the
// moment, and a call costs a few small reads.
std::vector<Adapter> ReadTopology() {
    const std::string drm = ambrel_platform::SysfsRoot() + "/class/drm";
    std::vector<std::string> cards, connectors;
    for (const std::string& name : ListSysfsFolder(drm)) {
        if (name.compare(0, 4, "card") != 0) continue;
        const size_t dash = name.find('-');
        if (dash == std::string::npos) {
            if (AllDigits(name.substr(4))) cards.push_back(name);
        } else if (AllDigits(name.substr(4, dash - 4)) && dash + 1 < name.size()) {
            connectors.push_back(name);
        }
    }
    std::sort(cards.begin(), cards.end(), NaturalLess);
    std::sort(connectors.begin(), connectors.end(), NaturalLess);

    std::vector<Adapter> adapters;
    unsigned long monitorInstance = 0;
    bool primaryGiven = false;
    for (const std::string& card : cards) {
        Adapter adapter;
        const unsigned long index = adapters.size();
        const std::string device = drm + "/" + card + "/device";
        adapter.deviceName = Format(L"\\\\.\\DISPLAY%lu", index + 1);
        adapter.deviceId = AdapterDeviceId(device);
        adapter.deviceString = DriverName(device);
        if (adapter.deviceString.empty()) adapter.deviceString = Widen(card);
        adapter.deviceKey = kClassKey + std::wstring(kDisplayClass) + Format(L"\\%04lu", index);

        const std::string prefix = card + "-";
        for (const std::string& connector : connectors) {
            if (connector.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string folder = drm + "/" + connector;
            std::string status, enabled;
            if (!ReadSysfsLine(folder + "/status", &status) || status != "connected") continue;
            ReadSysfsLine(folder + "/enabled", &enabled);

            Monitor monitor;
            monitor.deviceName =
                adapter.deviceName + Format(L"\\Monitor%lu", adapter.monitors.size());
            std::vector<uint8_t> edid;
            std::wstring identity;
            if (!ReadSysfsBytes(folder + "/edid", &edid) ||
                !ambrel_platform::MonitorIdFromEdid(edid, &identity)) {
                identity = L"Default_Monitor";
            }
            monitor.deviceId = L"MONITOR\\" + identity + L"\\" + kMonitorClass +
                               Format(L"\\%04lu", monitorInstance);
            monitor.deviceKey =
                kClassKey + std::wstring(kMonitorClass) + Format(L"\\%04lu", monitorInstance);
            ++monitorInstance;
            monitor.stateFlags = DISPLAY_DEVICE_ATTACHED;
            if (enabled == "enabled") monitor.stateFlags |= DISPLAY_DEVICE_ACTIVE;
            if (monitor.stateFlags & DISPLAY_DEVICE_ACTIVE) {
                adapter.stateFlags |= DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
            }
            adapter.monitors.push_back(monitor);
        }
        if ((adapter.stateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) && !primaryGiven) {
            adapter.stateFlags |= DISPLAY_DEVICE_PRIMARY_DEVICE;
            primaryGiven = true;
        }
        adapters.push_back(adapter);
    }
    return adapters;
}

template <size_t N>
void CopyText(WCHAR (&field)[N], const std::wstring& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), n);
    field[n] = L'\0';
}

void Fill(PDISPLAY_DEVICEW out, const std::wstring& name, const std::wstring& string,
          DWORD stateFlags, const std::wstring& id, const std::wstring& key) {
    CopyText(out->DeviceName, name);
    CopyText(out->DeviceString, string);
    out->StateFlags = stateFlags;
    // A caller with the older, shorter record gets no DeviceID and DeviceKey.
    if (out->cb >= sizeof(DISPLAY_DEVICEW)) {
        CopyText(out->DeviceID, id);
        CopyText(out->DeviceKey, key);
    }
}

}  // namespace

BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD devNum, PDISPLAY_DEVICEW displayDevice,
                                DWORD /*flags*/) {
    if (displayDevice == nullptr || displayDevice->cb < offsetof(DISPLAY_DEVICEW, DeviceID)) {
        return FALSE;
    }
    try {
        const std::vector<Adapter> adapters = ReadTopology();
        if (device == nullptr) {
            if (devNum >= adapters.size()) return FALSE;
            const Adapter& a = adapters[devNum];
            Fill(displayDevice, a.deviceName, a.deviceString, a.stateFlags, a.deviceId,
                 a.deviceKey);
            return TRUE;
        }
        for (const Adapter& a : adapters) {
            if (a.deviceName != device) continue;
            if (devNum >= a.monitors.size()) return FALSE;
            const Monitor& m = a.monitors[devNum];
            Fill(displayDevice, m.deviceName, L"Generic PnP Monitor", m.stateFlags, m.deviceId,
                 m.deviceKey);
            return TRUE;
        }
        return FALSE;
    } catch (...) {
        // A C entry point: out of memory reads as "no such device".
        return FALSE;
    }
}
