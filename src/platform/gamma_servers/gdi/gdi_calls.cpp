#include "platform/gamma_servers/gdi/gdi_calls.h"

namespace ambrel_platform {

GdiCalls SystemGdiCalls() {
    GdiCalls calls;
    calls.enumDisplayDevices = EnumDisplayDevicesW;
    calls.createDc = CreateDCW;
    calls.deleteDc = DeleteDC;
    calls.getDeviceGammaRamp = GetDeviceGammaRamp;
    calls.setDeviceGammaRamp = SetDeviceGammaRamp;
    return calls;
}

GdiCalls& ActiveGdiCalls() {
    static GdiCalls active = SystemGdiCalls();
    return active;
}

}  // namespace ambrel_platform
