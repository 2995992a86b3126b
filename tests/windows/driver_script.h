// What the test driver server answers, shared by the server and the host
// that checks its call log. The log is plain text, one call a line:
//   create | destroy
//   3 <device name> <index>
//   43 <block GUID> <size> <block bytes as they arrived, hex>
//   44 <block GUID> <size> <block bytes as they arrived, hex>
//   26 <display id> <byte count> <ramp bytes, hex>
#pragma once

#include <cstdint>

#include <windows.h>

namespace ambrel_wine {

// The server's own class; the library finds it by the driver's ProgID.
// {6D2B7E41-93C5-4A0F-B8E2-57C1D4A9F036}
inline constexpr CLSID kTestDriverClsid = {
    0x6D2B7E41, 0x93C5, 0x4A0F, {0xB8, 0xE2, 0x57, 0xC1, 0xD4, 0xA9, 0xF0, 0x36}};

// The log file, named by this environment variable of the host process.
inline constexpr char kDriverLogVariable[] = "AMBREL_TEST_DRIVER_LOG";

// Index 0 is another kind of device; index 1 is the display the library wants.
inline constexpr int32_t kOtherDeviceId = 0x31;
inline constexpr int32_t kDisplayId = 0x47;
inline constexpr int32_t kDisplayIndex = 1;

// What the server writes into the block's own bytes on a read (offsets 0..7,
// 12..31, 36..51), and over presetLevel, which the library must replace.
inline uint8_t DriverOwnByte(int at) { return static_cast<uint8_t>(0xA5 ^ (at * 7)); }
inline constexpr float kStaleLevel = 42.5f;

}  // namespace ambrel_wine
