// The driver interface's reserved slots, 4..25 and 27..42, for the tests
// that call each one on a server.
#pragma once

#include "platform/gamma_servers/driver_com_interface.h"

namespace ambrel_test {

using DriverSlot = HRESULT (STDMETHODCALLTYPE ambrel_platform::DriverInterface::*)();

inline constexpr DriverSlot kReservedDriverSlots[] = {
    &ambrel_platform::DriverInterface::Unused04, &ambrel_platform::DriverInterface::Unused05,
    &ambrel_platform::DriverInterface::Unused06, &ambrel_platform::DriverInterface::Unused07,
    &ambrel_platform::DriverInterface::Unused08, &ambrel_platform::DriverInterface::Unused09,
    &ambrel_platform::DriverInterface::Unused10, &ambrel_platform::DriverInterface::Unused11,
    &ambrel_platform::DriverInterface::Unused12, &ambrel_platform::DriverInterface::Unused13,
    &ambrel_platform::DriverInterface::Unused14, &ambrel_platform::DriverInterface::Unused15,
    &ambrel_platform::DriverInterface::Unused16, &ambrel_platform::DriverInterface::Unused17,
    &ambrel_platform::DriverInterface::Unused18, &ambrel_platform::DriverInterface::Unused19,
    &ambrel_platform::DriverInterface::Unused20, &ambrel_platform::DriverInterface::Unused21,
    &ambrel_platform::DriverInterface::Unused22, &ambrel_platform::DriverInterface::Unused23,
    &ambrel_platform::DriverInterface::Unused24, &ambrel_platform::DriverInterface::Unused25,
    &ambrel_platform::DriverInterface::Unused27, &ambrel_platform::DriverInterface::Unused28,
    &ambrel_platform::DriverInterface::Unused29, &ambrel_platform::DriverInterface::Unused30,
    &ambrel_platform::DriverInterface::Unused31, &ambrel_platform::DriverInterface::Unused32,
    &ambrel_platform::DriverInterface::Unused33, &ambrel_platform::DriverInterface::Unused34,
    &ambrel_platform::DriverInterface::Unused35, &ambrel_platform::DriverInterface::Unused36,
    &ambrel_platform::DriverInterface::Unused37, &ambrel_platform::DriverInterface::Unused38,
    &ambrel_platform::DriverInterface::Unused39, &ambrel_platform::DriverInterface::Unused40,
    &ambrel_platform::DriverInterface::Unused41, &ambrel_platform::DriverInterface::Unused42,
};

}  // namespace ambrel_test
