#include "platform/x11/randr_events.h"

#include <cstdlib>

#include "platform/x11/entry_points.h"
#include "platform/x11/reply_wait.h"

namespace ambrel_platform {

bool SelectOutputChanges(XSession& session) {
    if (session.connection() == nullptr || session.lost()) return false;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    const bool accepted = AwaitAccepted(
        session, x.selectInputChecked(c, session.root(),
                                      XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                          XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                          XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                          XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY)
                     .sequence);
    return !trap.Failed() && accepted;
}

int ConnectionDescriptor(const XSession& session) {
    if (session.connection() == nullptr) return -1;
    return session.x().fileDescriptor(session.connection());
}

OutputChanges DrainOutputChanges(XSession& session) {
    OutputChanges changes;
    if (session.connection() == nullptr || session.lost()) {
        changes.lost = true;
        return changes;
    }
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    const int base = session.randrEventBase();
    XErrorTrap trap(session);
    // Reads what the socket holds and never waits for more.
    while (xcb_generic_event_t* event = x.pollForEvent(c)) {
        const int type = event->response_type & 0x7F;  // the top bit marks a sent event
        if (type == base + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
            changes.outputs = true;
        } else if (type == base + XCB_RANDR_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_randr_notify_event_t*>(event);
            if (notify->subCode == XCB_RANDR_NOTIFY_OUTPUT_PROPERTY) {
                changes.properties = true;
            } else {
                changes.outputs = true;
            }
        }
        std::free(event);
    }
    changes.lost = trap.Failed();
    return changes;
}

}  // namespace ambrel_platform
