// The settings block exchanged with the driver: the library sets the display
// and the preset level and hands every other byte back as the driver wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace ambrel {

// {1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}
inline constexpr GUID kDriverSettingsBlockId = {
    0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};

struct DriverSettingsBlock {
    uint8_t driverOwn0[8];
    int32_t displayId;
    uint8_t driverOwn12[20];
    float presetLevel;
    uint8_t driverOwn36[16];
    int32_t lastWord;  // zero before the read, like everything the library does not set
};

static_assert(sizeof(float) == 4, "presetLevel is a 32-bit float");
static_assert(sizeof(DriverSettingsBlock) == 56, "the driver expects 56 bytes");
static_assert(offsetof(DriverSettingsBlock, displayId) == 8, "displayId");
static_assert(offsetof(DriverSettingsBlock, driverOwn12) == 12, "driverOwn12");
static_assert(offsetof(DriverSettingsBlock, presetLevel) == 32, "presetLevel");
static_assert(offsetof(DriverSettingsBlock, driverOwn36) == 36, "driverOwn36");
static_assert(offsetof(DriverSettingsBlock, lastWord) == 52, "lastWord");

}  // namespace ambrel
