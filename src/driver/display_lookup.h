// Finding the display the driver is to act on.
#pragma once

#include <cstdint>

#include "platform/gamma_servers/driver_com_interface.h"

namespace ambrel {

// The identifier of the first display the driver reports as type 2, asking for
// indices 0 to 7 of "\\.\Display1". When none qualifies: the identifier the
// driver wrote last, or 0 if it never wrote one.
int32_t FindDisplayDevice(ambrel_platform::DriverInterface& driver);

}  // namespace ambrel
