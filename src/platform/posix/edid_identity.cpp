#include "platform/posix/edid_identity.h"

#include <cwchar>

namespace ambrel_platform {
namespace {

constexpr size_t kBaseBlockSize = 128;
const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

}  // namespace

bool MonitorIdFromEdid(const std::vector<uint8_t>& edid, std::wstring* monitorId) {
    if (edid.size() < kBaseBlockSize) return false;
    for (size_t i = 0; i < sizeof kHeader; ++i) {
        if (edid[i] != kHeader[i]) return false;
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < kBaseBlockSize; ++i) sum = uint8_t(sum + edid[i]);
    if (sum != 0) return false;

    // Bytes 8-9, big-endian: three 5-bit letters, 1 = 'A'; bit 15 is reserved.
    const unsigned packed = (unsigned(edid[8]) << 8) | edid[9];
    if (packed & 0x8000u) return false;
    wchar_t letters[3];
    for (int i = 0; i < 3; ++i) {
        const unsigned code = (packed >> (10 - 5 * i)) & 0x1Fu;
        if (code < 1 || code > 26) return false;
        letters[i] = wchar_t(L'A' + code - 1);
    }
    // Bytes 10-11, little-endian.
    const unsigned product = edid[10] | (unsigned(edid[11]) << 8);
    wchar_t text[8];
    std::swprintf(text, 8, L"%lc%lc%lc%04X", letters[0], letters[1], letters[2], product);
    monitorId->assign(text);
    return true;
}

}  // namespace ambrel_platform
