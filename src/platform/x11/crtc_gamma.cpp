#include "platform/x11/crtc_gamma.h"

#include <cstdlib>
#include <new>

#include "platform/x11/entry_points.h"
#include "platform/x11/reply_bounds.h"
#include "platform/x11/reply_wait.h"
#include "platform/x11/gamma_resample.h"

namespace ambrel_platform {
namespace {

bool Usable(const XSession& session) { return session.connection() != nullptr && !session.lost(); }

// Sends the planes (each of size entries) and waits for the server's verdict.
bool SendGamma(XSession& session, uint32_t crtc, int size, const uint16_t* red,
               const uint16_t* green, const uint16_t* blue) {
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    const bool accepted = AwaitAccepted(
        session, x.setCrtcGammaChecked(c, crtc, static_cast<uint16_t>(size), red, green, blue).sequence);
    return !trap.Failed() && accepted;
}

}  // namespace

int CrtcGammaSize(XSession& session, uint32_t crtc) {
    if (!Usable(session)) return 0;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<xcb_randr_get_crtc_gamma_size_reply_t*>(
        AwaitReply(session, x.getCrtcGammaSize(c, crtc).sequence, &error));
    std::free(error);
    if (reply != nullptr && !FixedReplyHolds(reply, sizeof *reply)) session.MarkMalformed();
    const int size = reply != nullptr && !session.lost() ? reply->size : 0;
    std::free(reply);
    return trap.Failed() ? 0 : size;
}

bool ReadCrtcGamma(XSession& session, uint32_t crtc, CrtcGammaPlanes* planes) {
    for (std::vector<uint16_t>& p : planes->plane) p.clear();
    if (!Usable(session)) return false;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* gamma = static_cast<xcb_randr_get_crtc_gamma_reply_t*>(
        AwaitReply(session, x.getCrtcGamma(c, crtc).sequence, &error));
    std::free(error);
    if (gamma == nullptr) return false;
    if (!CrtcGammaReplyHolds(*gamma)) {
        session.MarkMalformed();
        std::free(gamma);
        return false;
    }
    bool read = gamma->size > 0;
    try {
        const size_t size = read ? gamma->size : 0;
        const uint16_t* red = x.crtcGammaRed(gamma);
        const uint16_t* green = x.crtcGammaGreen(gamma);
        const uint16_t* blue = x.crtcGammaBlue(gamma);
        planes->plane[0].assign(red, red + size);
        planes->plane[1].assign(green, green + size);
        planes->plane[2].assign(blue, blue + size);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    std::free(gamma);
    if (trap.Failed() || !read) {
        for (std::vector<uint16_t>& p : planes->plane) p.clear();
        return false;
    }
    return true;
}

bool WriteCrtcGamma(XSession& session, uint32_t crtc, const uint16_t (&planes)[3][256]) {
    const int size = CrtcGammaSize(session, crtc);
    if (size <= 0) return false;
    CrtcGammaPlanes fitted;
    try {
        for (int p = 0; p < 3; ++p) {
            fitted.plane[p].resize(static_cast<size_t>(size));
            ResampleGammaPlane(planes[p], fitted.plane[p].data(), size);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SendGamma(session, crtc, size, fitted.plane[0].data(), fitted.plane[1].data(),
                     fitted.plane[2].data());
}

bool WriteCrtcGammaPlanes(XSession& session, uint32_t crtc, const CrtcGammaPlanes& planes) {
    const int size = CrtcGammaSize(session, crtc);
    if (size <= 0) return false;
    for (const std::vector<uint16_t>& p : planes.plane) {
        if (p.size() != static_cast<size_t>(size)) return false;
    }
    return SendGamma(session, crtc, size, planes.plane[0].data(), planes.plane[1].data(),
                     planes.plane[2].data());
}

}  // namespace ambrel_platform
