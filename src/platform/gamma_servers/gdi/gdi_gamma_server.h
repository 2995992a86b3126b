// The layer's own graphics-driver server on Windows: the driver interface
// over GDI's device gamma ramp, for PCs without the maker's driver server.
// Windows resets these ramps on display changes; a host re-applies.
#pragma once

#include "platform/win32.h"

namespace ambrel_platform {

// The class factory. Each object takes the display adapters as they are at
// its creation, which for the library is one send.
HRESULT CreateGdiGammaServer(REFIID riid, void** object);

// Objects alive, for leak tests.
long LiveGdiGammaServerCount();

}  // namespace ambrel_platform
