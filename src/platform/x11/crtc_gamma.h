// A CRTC's gamma: its size, what it holds, and new planes for it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/x11/session.h"

namespace ambrel_platform {

// Red, green and blue planes, each of the CRTC's gamma size.
struct CrtcGammaPlanes {
    std::vector<uint16_t> plane[3];
    int size() const { return static_cast<int>(plane[0].size()); }
};

// The CRTC's gamma size, 0 when it cannot be had.
int CrtcGammaSize(XSession& session, uint32_t crtc);

// What the CRTC holds now, whatever its size; false (planes empty) when
// the CRTC takes no gamma, the server refused or the connection broke.
bool ReadCrtcGamma(XSession& session, uint32_t crtc, CrtcGammaPlanes* planes);

// Puts three planes of 256 entries on the CRTC, fitted to its gamma size
// by linear interpolation; false when the server refused or the connection broke.
bool WriteCrtcGamma(XSession& session, uint32_t crtc, const uint16_t (&planes)[3][256]);

// Puts planes already at the CRTC's gamma size on it as they are; false
// when their size is not the CRTC's (nothing is sent then), the server
// refused or the connection broke.
bool WriteCrtcGammaPlanes(XSession& session, uint32_t crtc, const CrtcGammaPlanes& planes);

}  // namespace ambrel_platform
