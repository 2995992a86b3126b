#include "platform/win32/monitors.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {
namespace {

// Enumeration stops here at the latest, should a system keep answering.
constexpr size_t kMostMonitors = 64;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    auto* monitors = reinterpret_cast<std::vector<DesktopMonitor>*>(context);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    info.szDevice[CCHDEVICENAME - 1] = L'\0';
    DesktopMonitor m;
    m.device = Utf8FromWide(info.szDevice);
    m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    m.left = info.rcMonitor.left;
    m.top = info.rcMonitor.top;
    m.right = info.rcMonitor.right;
    m.bottom = info.rcMonitor.bottom;
    if (!m.device.empty()) monitors->push_back(m);
    return monitors->size() < kMostMonitors ? TRUE : FALSE;
}

}  // namespace

bool ListDesktopMonitors(std::vector<DesktopMonitor>* monitors, std::string* why) {
    monitors->clear();
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(monitors))) {
        *why = "the desktop's monitors cannot be listed: " + SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

}  // namespace ambrel_platform
