#include "profile/hresult_check.h"

#include <cstdint>
#include <cstdio>

namespace ambrel {

std::string ComErrorText(const char* message, HRESULT hr) {
    char code[32];
    std::snprintf(code, sizeof code, " (Error code 0x%08lx)",
                  static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    return std::string(message) + code;
}

void CheckHResult(const char* message, HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    throw ComError(ComErrorText(message, hr), hr);
}

}  // namespace ambrel
