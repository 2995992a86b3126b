#include "platform/posix/x11/crtc_gamma.h"

#include <algorithm>
#include <new>

#include "platform/posix/x11/entry_points.h"
#include "platform/posix/x11/gamma_resample.h"

namespace ambrel_platform {
namespace {

bool Usable(const XSession& session) { return session.display() != nullptr && !session.lost(); }

// Sends the gamma that fill writes into, at the CRTC's size.
template <typename Fill>
bool SendGamma(XSession& session, uint32_t crtc, int size, Fill fill) {
    const XEntryPoints& x = session.x();
    XErrorTrap trap(session);
    XRRCrtcGamma* gamma = x.allocGamma(size);
    if (gamma == nullptr) return false;
    fill(*gamma);
    x.setCrtcGamma(session.display(), crtc, gamma);
    x.freeGamma(gamma);
    return !trap.Failed();
}

}  // namespace

int CrtcGammaSize(XSession& session, uint32_t crtc) {
    if (!Usable(session)) return 0;
    XErrorTrap trap(session);
    const int size = session.x().getCrtcGammaSize(session.display(), crtc);
    return trap.Failed() || size < 0 ? 0 : size;
}

bool ReadCrtcGamma(XSession& session, uint32_t crtc, CrtcGammaPlanes* planes) {
    for (std::vector<uint16_t>& p : planes->plane) p.clear();
    if (!Usable(session)) return false;
    const XEntryPoints& x = session.x();
    XErrorTrap trap(session);
    XRRCrtcGamma* gamma = x.getCrtcGamma(session.display(), crtc);
    if (gamma == nullptr) return false;
    bool read = gamma->size > 0;
    try {
        const size_t size = read ? static_cast<size_t>(gamma->size) : 0;
        planes->plane[0].assign(gamma->red, gamma->red + size);
        planes->plane[1].assign(gamma->green, gamma->green + size);
        planes->plane[2].assign(gamma->blue, gamma->blue + size);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    x.freeGamma(gamma);
    if (trap.Failed() || !read) {
        for (std::vector<uint16_t>& p : planes->plane) p.clear();
        return false;
    }
    return true;
}

bool WriteCrtcGamma(XSession& session, uint32_t crtc, const uint16_t (&planes)[3][256]) {
    const int size = CrtcGammaSize(session, crtc);
    if (size <= 0) return false;
    return SendGamma(session, crtc, size, [&](XRRCrtcGamma& gamma) {
        ResampleGammaPlane(planes[0], gamma.red, size);
        ResampleGammaPlane(planes[1], gamma.green, size);
        ResampleGammaPlane(planes[2], gamma.blue, size);
    });
}

bool WriteCrtcGammaPlanes(XSession& session, uint32_t crtc, const CrtcGammaPlanes& planes) {
    const int size = CrtcGammaSize(session, crtc);
    if (size <= 0) return false;
    for (const std::vector<uint16_t>& p : planes.plane) {
        if (p.size() != static_cast<size_t>(size)) return false;
    }
    return SendGamma(session, crtc, size, [&](XRRCrtcGamma& gamma) {
        std::copy(planes.plane[0].begin(), planes.plane[0].end(), gamma.red);
        std::copy(planes.plane[1].begin(), planes.plane[1].end(), gamma.green);
        std::copy(planes.plane[2].begin(), planes.plane[2].end(), gamma.blue);
    });
}

}  // namespace ambrel_platform
