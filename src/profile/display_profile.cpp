#include "profile/display_profile.h"

#include <cstdio>
#include <memory>
#include <string>

#include "icc/icc_profile.h"
#include "profile/profile_loader.h"

namespace ambrel {

int32_t LoadDisplayProfile(const void* data, size_t size, DisplayColorContext& context) {
    std::string report;
    icValidateStatus status = icValidateCriticalError;
    std::unique_ptr<CIccProfile> profile(ValidateIccProfileMemory(data, size, report, status));
    // What OpenPanelProfile accepts; bytes in memory read the same every time,
    // so one attempt is all its four would give.
    if (profile == nullptr || (status != icValidateOK && status != icValidateWarning)) {
        return AMBREL_NO_PROFILE;
    }
    return ExtractPanelColorants(*profile, context);
}

namespace {

uint32_t Be32At(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string ClassText(uint32_t sig) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>((sig >> shift) & 0xFF);
        if (c < 0x20 || c >= 0x7F) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(sig));
            return hex;
        }
        text += static_cast<char>(c);
    }
    return "'" + text + "'";
}

}  // namespace

std::string NotDisplayClass(const void* data, size_t size) {
    // The header: device class at byte 12, the file signature at byte 36.
    if (data == nullptr || size < 128) return std::string();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (Be32At(bytes + 36) != icGetSigVal("acsp")) return std::string();
    const uint32_t cls = Be32At(bytes + 12);
    if (cls == icGetSigVal("mntr")) return std::string();
    const struct {
        const char* sig;
        const char* words;
    } classes[] = {{"prtr", "a printer profile"},     {"scnr", "an input profile"},
                   {"nmcl", "a named colour profile"}, {"spac", "a colour space profile"},
                   {"abst", "an abstract profile"},    {"link", "a device link profile"}};
    for (const auto& c : classes) {
        if (cls == icGetSigVal(c.sig)) return std::string(c.words) + " (" + ClassText(cls) + "), not a display profile";
    }
    return "a profile of the unknown class " + ClassText(cls) + ", not a display profile";
}

}  // namespace ambrel
