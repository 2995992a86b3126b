// The monitor identity Windows derives from an EDID: three manufacturer
// letters and the product code as four upper-case hex digits ("KLM4C21").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_platform {

// False when the bytes hold no valid EDID base block (size, fixed header,
// checksum, manufacturer letters).
bool MonitorIdFromEdid(const std::vector<uint8_t>& edid, std::wstring* monitorId);

}  // namespace ambrel_platform
