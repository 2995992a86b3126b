// The in-process class registry behind CLSIDFromProgID and CoCreateInstance,
// and the apartment and BSTR counters. Tests register fake classes here; the
// Windows build has the system registry instead and never sees this header.
#pragma once

#include <functional>
#include <string>

#include "platform/posix/win_types.h"

namespace ambrel_platform {

// Creates an object of the class and queries it for riid.
using ClassFactory = std::function<HRESULT(REFIID riid, void** object)>;

// Adds (or replaces) a class; an empty progId gives it no ProgID. A ProgID
// names one class, as in the Windows registry: the newest registration under
// it takes it over from any other class.
void RegisterClass(const CLSID& clsid, const std::wstring& progId, ClassFactory factory);
void UnregisterClass(const CLSID& clsid);
// Back to the built-in classes only.
void ResetClassRegistry();

// Nesting depth of CoInitialize on the calling thread (0 when outside COM).
int ComInitDepth();
// BSTRs allocated and not yet freed, in the whole process.
long LiveBstrCount();
// SAFEARRAYs created and not yet destroyed, in the whole process.
long LiveSafeArrayCount();

// Called once, when the registry is first used: the layer's own classes. The
// built-in driver server is not among them: the driver binding asks for it
// when nothing answers under the driver's ProgID, on Windows as here.
void RegisterBuiltInClasses();

}  // namespace ambrel_platform
