#include "platform/x11/icc_profile_property.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/x11/entry_points.h"
#include "platform/x11/reply_bounds.h"
#include "platform/x11/reply_wait.h"

namespace ambrel_platform {
namespace {

constexpr char kIccProfileAtom[] = "_ICC_PROFILE";

bool Usable(const XSession& session) { return session.connection() != nullptr && !session.lost(); }

// Looked up without creating it: where the atom was never made, no window
// or output can carry the property. False when the server did not say.
bool ExistingAtom(XSession& session, xcb_atom_t* atom) {
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<xcb_intern_atom_reply_t*>(AwaitReply(
        session,
        x.internAtom(c, 1, static_cast<uint16_t>(std::strlen(kIccProfileAtom)), kIccProfileAtom)
            .sequence,
        &error));
    std::free(error);
    if (reply != nullptr && !FixedReplyHolds(reply, sizeof *reply)) {
        session.MarkMalformed();
        std::free(reply);
        return false;
    }
    *atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    const bool answered = reply != nullptr;
    std::free(reply);
    return !trap.Failed() && answered;
}

// The atom both reads ask for: kRead with it, kAbsent where no window or
// output can carry the property, kFailed when the server did not say.
PropertyRead IccProfileAtom(XSession& session, xcb_atom_t* atom) {
    if (!Usable(session) || !ExistingAtom(session, atom)) return PropertyRead::kFailed;
    return *atom == XCB_ATOM_NONE ? PropertyRead::kAbsent : PropertyRead::kRead;
}

// One 32-bit unit more than the bound, as the protocol counts lengths, so
// that a longer property shows without being fetched whole.
uint32_t LengthAsked(size_t maxBytes) {
    const size_t units = maxBytes / 4 + 1;
    return units > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<uint32_t>(units);
}

PropertyRead Take(uint32_t type, uint8_t format, uint32_t bytesAfter, const uint8_t* data,
                  size_t length, size_t maxBytes, std::vector<uint8_t>* bytes) {
    if (type == XCB_ATOM_NONE || format != 8) return PropertyRead::kAbsent;
    if (bytesAfter != 0 || length > maxBytes) return PropertyRead::kTooLarge;
    try {
        bytes->assign(data, data + length);
    } catch (const std::bad_alloc&) {
        return PropertyRead::kFailed;
    }
    return PropertyRead::kRead;
}

}  // namespace

PropertyRead ReadOutputIccProfile(XSession& session, uint32_t output, size_t maxBytes,
                                  std::vector<uint8_t>* bytes) {
    bytes->clear();
    xcb_atom_t atom = XCB_ATOM_NONE;
    const PropertyRead named = IccProfileAtom(session, &atom);
    if (named != PropertyRead::kRead) return named;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<xcb_randr_get_output_property_reply_t*>(AwaitReply(
        session,
        x.getOutputProperty(c, output, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, LengthAsked(maxBytes), 0,
                            0)
            .sequence,
        &error));
    std::free(error);
    PropertyRead result = PropertyRead::kFailed;
    if (reply != nullptr && !OutputPropertyReplyHolds(*reply)) {
        session.MarkMalformed();
        std::free(reply);
    } else if (reply != nullptr) {
        result = Take(reply->type, reply->format, reply->bytes_after, x.outputPropertyData(reply),
                      reply->num_items, maxBytes, bytes);
        std::free(reply);
    }
    if (trap.Failed()) result = PropertyRead::kFailed;
    if (result != PropertyRead::kRead) bytes->clear();
    return result;
}

PropertyRead ReadRootIccProfile(XSession& session, size_t maxBytes, std::vector<uint8_t>* bytes) {
    bytes->clear();
    xcb_atom_t atom = XCB_ATOM_NONE;
    const PropertyRead named = IccProfileAtom(session, &atom);
    if (named != PropertyRead::kRead) return named;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<xcb_get_property_reply_t*>(AwaitReply(
        session,
        x.getProperty(c, 0, session.root(), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, LengthAsked(maxBytes))
            .sequence,
        &error));
    std::free(error);
    PropertyRead result = PropertyRead::kFailed;
    if (reply != nullptr && !PropertyReplyHolds(*reply)) {
        session.MarkMalformed();
        std::free(reply);
    } else if (reply != nullptr) {
        const int length = x.getPropertyValueLength(reply);
        result = Take(reply->type, reply->format, reply->bytes_after,
                      static_cast<const uint8_t*>(x.getPropertyValue(reply)),
                      length > 0 ? static_cast<size_t>(length) : 0, maxBytes, bytes);
        std::free(reply);
    }
    if (trap.Failed()) result = PropertyRead::kFailed;
    if (result != PropertyRead::kRead) bytes->clear();
    return result;
}

}  // namespace ambrel_platform
