#include "platform/win32/icm_range.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {
namespace {

const wchar_t kIcmKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM";
const wchar_t kRangeValue[] = L"GdiIcmGammaRange";

}  // namespace

bool ReadGammaRangeSetting(GammaRangeSetting* setting, std::string* why) {
    *setting = GammaRangeSetting{};
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG got = RegGetValueW(HKEY_LOCAL_MACHINE, kIcmKey, kRangeValue, RRF_RT_ANY, &type, &value, &size);
    if (got == ERROR_FILE_NOT_FOUND || got == ERROR_PATH_NOT_FOUND) return true;
    if (got == ERROR_MORE_DATA) return true;  // not a DWORD: as if absent
    if (got != ERROR_SUCCESS) {
        *why = "the ICM key cannot be read: " + SystemErrorText(static_cast<unsigned long>(got));
        return false;
    }
    if (type == REG_DWORD && size == sizeof value) {
        setting->present = true;
        setting->value = value;
    }
    return true;
}

RegistryWrite UnlockGammaRange(std::string* why) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kIcmKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        const DWORD value = kUnlimitedGammaRange;
        result = RegSetValueExW(key, kRangeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                sizeof value);
        RegCloseKey(key);
    }
    if (result == ERROR_SUCCESS) return RegistryWrite::kWritten;
    *why = SystemErrorText(static_cast<unsigned long>(result));
    return result == ERROR_ACCESS_DENIED ? RegistryWrite::kAccessDenied : RegistryWrite::kFailed;
}

}  // namespace ambrel_platform
