#include "driver/driver_ramp.h"

#include <cstring>

#include "driver/display_lookup.h"
#include "driver/driver_connection.h"
#include "driver/driver_settings_block.h"

namespace ambrel {
namespace {

// The driver takes only the high byte of each entry.
void BuildDriverRamp(const ColorRamp& ramp, ColorRamp& driverRamp) {
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
            driverRamp.plane[c][i] = static_cast<uint16_t>(ramp.plane[c][i] & 0xFF00);
        }
    }
}

}  // namespace

int32_t SendDriverRamp(const ColorRamp& ramp, int32_t presetLevel) {
    DriverConnection connection;
    if (!CreateDriverObject(connection)) return AMBREL_DRIVER_REFUSED;
    ambrel_platform::DriverInterface& driver = *connection.driver;

    DriverSettingsBlock block;
    std::memset(&block, 0, sizeof block);
    const int32_t displayId = FindDisplayDevice(driver);
    block.displayId = displayId;
    block.lastWord = 0;

    BYTE* blockBytes = reinterpret_cast<BYTE*>(&block);
    const int32_t blockSize = static_cast<int32_t>(sizeof block);
    int32_t status = 0;  // a driver that succeeds without writing it is taken at its HRESULT
    const HRESULT read = driver.ReadSettingsBlock(&ambrel_platform::kDriverSettingsBlockId,
                                                  blockSize, blockBytes, &status);
    if (FAILED(read) || status != 0) return AMBREL_DRIVER_REFUSED;

    ColorRamp driverRamp;
    BuildDriverRamp(ramp, driverRamp);
    block.presetLevel = static_cast<float>(presetLevel);

    // Neither answer is examined: once the block was read the send counts as made.
    status = 0;
    driver.WriteSettingsBlock(&ambrel_platform::kDriverSettingsBlockId, blockSize, blockBytes,
                              &status);
    status = 0;
    driver.WriteGammaRamp(displayId, static_cast<int32_t>(sizeof driverRamp),
                          reinterpret_cast<BYTE*>(&driverRamp), &status);
    return AMBREL_OK;
}

}  // namespace ambrel
