// The layer's own WMI: a locator whose root\cimv2 namespace answers queries on
// Win32_BIOS from the DMI attributes under the sysfs root.
#pragma once

#include "platform/posix/win_types.h"

namespace ambrel_platform {

// The class factory registered under CLSID_WbemLocator.
HRESULT CreateWbemLocator(REFIID riid, void** object);

// Locator, services, enumerator and class objects alive, for leak tests.
long LiveWmiObjectCount();

}  // namespace ambrel_platform
