#include "profile/profile_name_discovery.h"

#include <cstdio>

#include "profile/bios_version_query.h"
#include "profile/panel_device_ids.h"

namespace ambrel {
namespace {

// The EDID packing of the three manufacturer letters: five bits each.
unsigned ManufacturerCode(const char* letters) {
    auto code = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) & 0x1Fu; };
    return code(letters[0]) * 1024u + code(letters[1]) * 32u + code(letters[2]);
}

}  // namespace

int ComposeProfileBaseName(char* baseName) {
    baseName[0] = '\0';
    char biosText[kBiosTextSize];
    if (QueryBiosVersion(biosText) != 0) return -1;

    char monitorId[kDeviceIdTextSize];
    char vendorText[kDeviceIdTextSize];
    if (FindPanelDeviceIds(monitorId, vendorText) != 0) return -1;

    const unsigned code16 = ManufacturerCode(monitorId);
    // At most 127 + 1 + 4 + 1 + 8 characters: always fits.
    const int length = std::snprintf(baseName, kTextBufferSize, "%s_%s_%02X%02X%s", biosText,
                                     vendorText, code16 & 0xFFu, code16 >> 8, monitorId + 3);
    if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) {
        baseName[0] = '\0';
        return -1;
    }
    return 0;
}

}  // namespace ambrel
