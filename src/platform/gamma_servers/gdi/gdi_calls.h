// The display enumeration and GDI calls of the GDI gamma server, behind one
// table, so that a test can stand in for Windows where Wine cannot show a
// case (a ramp accepted but not applied, two adapters).
#pragma once

#include "platform/win32.h"

namespace ambrel_platform {

struct GdiCalls {
    BOOL(WINAPI* enumDisplayDevices)(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW info,
                                     DWORD flags);
    HDC(WINAPI* createDc)(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);
    BOOL(WINAPI* deleteDc)(HDC dc);
    BOOL(WINAPI* getDeviceGammaRamp)(HDC dc, LPVOID ramp);
    BOOL(WINAPI* setDeviceGammaRamp)(HDC dc, LPVOID ramp);
};

// The system's own calls.
GdiCalls SystemGdiCalls();
// The table the server calls through: the system's until a test replaces it.
GdiCalls& ActiveGdiCalls();

}  // namespace ambrel_platform
