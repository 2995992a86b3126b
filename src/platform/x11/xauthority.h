// The cookie libxcb's own connect would present to a display, from the X
// authority file ($XAUTHORITY, else ~/.Xauthority): the module connects its
// socket itself, so it finds the cookie itself.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel_platform {

// Address families of the authority file.
inline constexpr uint16_t kXAuthFamilyInternet = 0;
inline constexpr uint16_t kXAuthFamilyInternet6 = 6;
inline constexpr uint16_t kXAuthFamilyLocal = 256;
inline constexpr uint16_t kXAuthFamilyWild = 65535;

struct XAuthCookie {
    std::string name;  // "MIT-MAGIC-COOKIE-1"
    std::string data;
};

// The first MIT-MAGIC-COOKIE-1 entry for the family and address (the host
// name for kXAuthFamilyLocal) and the display number; false when there is
// none or the file cannot be read.
bool FindXAuthCookie(uint16_t family, const std::string& address, int display,
                     XAuthCookie* cookie);

}  // namespace ambrel_platform
