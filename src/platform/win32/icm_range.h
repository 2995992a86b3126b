// The range of gamma ramps Windows takes, which the system's ICM key sets:
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ICM, value
// GdiIcmGammaRange (a DWORD; 256 lifts the default limit).
#pragma once

#include <cstdint>
#include <string>

namespace ambrel_platform {

inline constexpr uint32_t kUnlimitedGammaRange = 256;

struct GammaRangeSetting {
    bool present = false;  // the value exists as a DWORD
    uint32_t value = 0;
};

// The value as the system holds it; a value of another type counts as
// absent. False with the reason when the key cannot be read for another
// cause than being absent.
bool ReadGammaRangeSetting(GammaRangeSetting* setting, std::string* why);

enum class RegistryWrite { kWritten, kAccessDenied, kFailed };

// Sets GdiIcmGammaRange to 256 and nothing else (the key is made if it is
// missing); kAccessDenied without an administrator's rights.
RegistryWrite UnlockGammaRange(std::string* why);

}  // namespace ambrel_platform
