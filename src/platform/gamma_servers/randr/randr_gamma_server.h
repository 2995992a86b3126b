// The layer's own graphics-driver server: the driver interface over X11
// RandR CRTC gamma, the platform's built-in server while an X display with
// RandR 1.2 is reachable.
#pragma once

#include <string>

#include "platform/posix/win_types.h"

namespace ambrel_platform {

// {6F1D2B7A-3C84-4E59-A1D0-52E7B9C4F318}: a class identifier of our own.
inline constexpr CLSID CLSID_RandrGammaServer = {
    0x6F1D2B7A, 0x3C84, 0x4E59, {0xA1, 0xD0, 0x52, 0xE7, 0xB9, 0xC4, 0xF3, 0x18}};

// The class factory. Each object holds its own X connection from creation
// to its last Release, which for the library is one send.
HRESULT CreateRandrGammaServer(REFIID riid, void** object);

// Objects alive, for leak tests.
long LiveGammaServerCount();

}  // namespace ambrel_platform
