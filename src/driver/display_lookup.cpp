#include "driver/display_lookup.h"

namespace ambrel {
namespace {

constexpr int32_t kLookupIndices = 8;
constexpr int32_t kWantedDeviceType = 2;

}  // namespace

int32_t FindDisplayDevice(ambrel_platform::DriverInterface& driver) {
    BSTR name = SysAllocString(L"\\\\.\\Display1");
    int32_t identifier = 0;
    int32_t type = 0;
    for (int32_t index = 0; index < kLookupIndices; ++index) {
        const HRESULT result = driver.LookupDisplay(name, index, &identifier, &type);
        if (SUCCEEDED(result) && type == kWantedDeviceType) break;
    }
    SysFreeString(name);
    return identifier;
}

}  // namespace ambrel
