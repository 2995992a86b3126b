#include "platform/posix/x11/randr_events.h"

#include "platform/posix/x11/entry_points.h"

namespace ambrel_platform {

bool SelectOutputChanges(XSession& session) {
    if (session.display() == nullptr || session.lost()) return false;
    const XEntryPoints& x = session.x();
    Display* display = session.display();
    XErrorTrap trap(session);
    x.selectInput(display, x.rootWindow(display, x.defaultScreen(display)),
                  RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask |
                      RROutputPropertyNotifyMask);
    return !trap.Failed();
}

int ConnectionDescriptor(const XSession& session) {
    if (session.display() == nullptr) return -1;
    return session.x().connectionNumber(session.display());
}

OutputChanges DrainOutputChanges(XSession& session) {
    OutputChanges changes;
    if (session.display() == nullptr || session.lost()) {
        changes.lost = true;
        return changes;
    }
    const XEntryPoints& x = session.x();
    Display* display = session.display();
    const int base = session.randrEventBase();
    XErrorTrap trap(session);
    // XPending flushes and reads what the socket holds; it never waits for more.
    while (!session.lost() && x.pending(display) > 0) {
        XEvent event;
        x.nextEvent(display, &event);
        if (event.type == base + RRScreenChangeNotify) {
            changes.outputs = true;
        } else if (event.type == base + RRNotify) {
            const int subtype = reinterpret_cast<const XRRNotifyEvent&>(event).subtype;
            if (subtype == RRNotify_OutputProperty) {
                changes.properties = true;
            } else {
                changes.outputs = true;
            }
        }
    }
    changes.lost = session.lost();
    return changes;
}

}  // namespace ambrel_platform
