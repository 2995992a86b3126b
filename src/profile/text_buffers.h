// Sizes of the 8-bit text buffers that profile discovery fills, terminator
// included.
#pragma once

#include <cstddef>

namespace ambrel {

// Paths and profile base names.
constexpr size_t kTextBufferSize = 256;
// The BIOS version text: at most 127 characters.
constexpr size_t kBiosTextSize = 128;
// The monitor ID (7 characters) and the adapter vendor text (4 characters).
constexpr size_t kDeviceIdTextSize = 16;

}  // namespace ambrel
