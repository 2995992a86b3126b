// The settings block exchanged with the driver: the library sets the display
// and the preset level and hands every other byte back as the driver wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gamma_servers/driver_com_interface.h"

namespace ambrel {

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
static_assert(sizeof(DriverSettingsBlock) == ambrel_platform::kDriverSettingsBlockSize,
              "the block as its servers read it");
static_assert(offsetof(DriverSettingsBlock, displayId) == 8, "displayId");
static_assert(offsetof(DriverSettingsBlock, displayId) == ambrel_platform::kSettingsDisplayIdAt,
              "displayId where its servers look");
static_assert(offsetof(DriverSettingsBlock, presetLevel) == ambrel_platform::kSettingsLevelAt,
              "presetLevel where its servers look");
static_assert(offsetof(DriverSettingsBlock, driverOwn12) == 12, "driverOwn12");
static_assert(offsetof(DriverSettingsBlock, presetLevel) == 32, "presetLevel");
static_assert(offsetof(DriverSettingsBlock, driverOwn36) == 36, "driverOwn36");
static_assert(offsetof(DriverSettingsBlock, lastWord) == 52, "lastWord");

}  // namespace ambrel
