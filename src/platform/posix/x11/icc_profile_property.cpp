#include "platform/posix/x11/icc_profile_property.h"

#include <new>

#include "platform/posix/x11/entry_points.h"

namespace ambrel_platform {
namespace {

constexpr char kIccProfileAtom[] = "_ICC_PROFILE";

// Looked up without creating it: where the atom was never made, no window
// or output can carry the property.
Atom ExistingAtom(XSession& session, const char* name, bool* failed) {
    XErrorTrap trap(session);
    const Atom atom = session.x().internAtom(session.display(), name, True);
    *failed = trap.Failed();
    return atom;
}

// Both reads ask for one item more than the bound, in 32-bit units as the
// protocol counts, so a longer property shows without being fetched whole.
long LengthAsked(size_t maxBytes) {
    const size_t units = maxBytes / 4 + 1;
    return units > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<long>(units);
}

PropertyRead Take(XSession& session, int status, Atom type, int format, unsigned long items,
                  unsigned long after, unsigned char* data, size_t maxBytes,
                  std::vector<uint8_t>* bytes) {
    PropertyRead result = PropertyRead::kRead;
    if (status != Success) {
        result = PropertyRead::kFailed;
    } else if (type == None || format != 8) {
        result = PropertyRead::kAbsent;
    } else if (after != 0 || items > maxBytes) {
        result = PropertyRead::kTooLarge;
    } else if (data != nullptr) {
        try {
            bytes->assign(data, data + items);
        } catch (const std::bad_alloc&) {
            result = PropertyRead::kFailed;
        }
    }
    if (data != nullptr) session.x().freeData(data);
    return result;
}

bool Usable(const XSession& session) { return session.display() != nullptr && !session.lost(); }

}  // namespace

PropertyRead ReadOutputIccProfile(XSession& session, uint32_t output, size_t maxBytes,
                                  std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!Usable(session)) return PropertyRead::kFailed;
    bool failed = false;
    const Atom atom = ExistingAtom(session, kIccProfileAtom, &failed);
    if (failed) return PropertyRead::kFailed;
    if (atom == None) return PropertyRead::kAbsent;
    XErrorTrap trap(session);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = session.x().getOutputProperty(session.display(), output, atom, 0,
                                                     LengthAsked(maxBytes), False, False,
                                                     AnyPropertyType, &type, &format, &items,
                                                     &after, &data);
    PropertyRead result = Take(session, status, type, format, items, after, data, maxBytes, bytes);
    if (trap.Failed()) result = PropertyRead::kFailed;
    if (result != PropertyRead::kRead) bytes->clear();
    return result;
}

PropertyRead ReadRootIccProfile(XSession& session, size_t maxBytes, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!Usable(session)) return PropertyRead::kFailed;
    bool failed = false;
    const Atom atom = ExistingAtom(session, kIccProfileAtom, &failed);
    if (failed) return PropertyRead::kFailed;
    if (atom == None) return PropertyRead::kAbsent;
    const XEntryPoints& x = session.x();
    Display* display = session.display();
    XErrorTrap trap(session);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = x.getWindowProperty(display, x.rootWindow(display, x.defaultScreen(display)),
                                           atom, 0, LengthAsked(maxBytes), False, AnyPropertyType,
                                           &type, &format, &items, &after, &data);
    PropertyRead result = Take(session, status, type, format, items, after, data, maxBytes, bytes);
    if (trap.Failed()) result = PropertyRead::kFailed;
    if (result != PropertyRead::kRead) bytes->clear();
    return result;
}

}  // namespace ambrel_platform
