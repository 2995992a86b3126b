// The platform's own graphics-driver server, which the driver binding turns
// to when no server answers under the driver's ProgID (none is registered, or
// its object cannot be created): X11 RandR on Linux, GDI on Windows. A host
// cannot tell it from the maker's server: it offers the same interface.
#pragma once

#include "platform/win32.h"

namespace ambrel_platform {

// Creates the built-in server's object and queries it for riid. A failed
// HRESULT and no object when the platform has no display to offer just now
// (on Linux: no X display with RandR 1.2 answers).
HRESULT CreateBuiltInDriverServer(REFIID riid, void** object);

}  // namespace ambrel_platform
