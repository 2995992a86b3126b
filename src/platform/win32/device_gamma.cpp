#include "platform/win32/device_gamma.h"

#include <windows.h>

#include "platform/gamma_servers/gdi/gdi_calls.h"
#include "platform/win32/wide_text.h"

namespace ambrel_platform {
namespace {

// The monitor's own device context, deleted with the scope.
class MonitorDc {
public:
    MonitorDc(const GdiCalls& gdi, const std::string& device) : gdi_(gdi), name_(WideFromUtf8(device)) {
        dc_ = gdi_.createDc(name_.c_str(), name_.c_str(), nullptr, nullptr);
    }
    ~MonitorDc() {
        if (dc_ != nullptr) gdi_.deleteDc(dc_);
    }
    MonitorDc(const MonitorDc&) = delete;
    MonitorDc& operator=(const MonitorDc&) = delete;
    HDC get() const { return dc_; }

private:
    const GdiCalls& gdi_;
    std::wstring name_;
    HDC dc_ = nullptr;
};

// GDI's gamma calls need not set the last error when they fail (Wine's do
// not when its driver refuses a ramp): an older error, a hotkey's say,
// would be given as the reason.
std::string GammaCallError() {
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? "no reason given" : SystemErrorText(error);
}

}  // namespace

bool ReadDeviceGamma(const std::string& device, ColorRamp* ramp, std::string* why) {
    const GdiCalls& gdi = ActiveGdiCalls();
    const MonitorDc dc(gdi, device);
    if (dc.get() == nullptr) {
        *why = "no device context for " + device + ": " + SystemErrorText(GetLastError());
        return false;
    }
    WORD read[3][kDeviceGammaSize];
    SetLastError(ERROR_SUCCESS);
    if (!gdi.getDeviceGammaRamp(dc.get(), read)) {
        *why = device + "'s gamma ramp cannot be read: " + GammaCallError();
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kDeviceGammaSize; ++i) ramp->plane[c][i] = read[c][i];
    }
    return true;
}

bool WriteDeviceGamma(const std::string& device, const ColorRamp& ramp, std::string* why) {
    const GdiCalls& gdi = ActiveGdiCalls();
    const MonitorDc dc(gdi, device);
    if (dc.get() == nullptr) {
        *why = "no device context for " + device + ": " + SystemErrorText(GetLastError());
        return false;
    }
    WORD sent[3][kDeviceGammaSize];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kDeviceGammaSize; ++i) sent[c][i] = ramp.plane[c][i];
    }
    SetLastError(ERROR_SUCCESS);
    if (!gdi.setDeviceGammaRamp(dc.get(), sent)) {
        *why = device + " refused its gamma ramp: " + GammaCallError();
        return false;
    }
    return true;
}

}  // namespace ambrel_platform
