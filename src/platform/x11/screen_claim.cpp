#include "platform/x11/screen_claim.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/x11/entry_points.h"
#include "platform/x11/reply_bounds.h"
#include "platform/x11/reply_wait.h"

namespace ambrel_platform {
namespace {

constexpr char kPidAtom[] = "_NET_WM_PID";
constexpr char kStatusAtom[] = "_AMBREL_RUN_STATUS";
// A path longer than this is no holder's of ours.
constexpr uint32_t kStatusUnits = 1024;

// The calls only the claim makes, from the libxcb the module already loaded.
struct ClaimCalls {
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_create_window_checked) createWindowChecked = nullptr;
    decltype(&xcb_change_property_checked) changePropertyChecked = nullptr;
    decltype(&xcb_set_selection_owner_checked) setSelectionOwnerChecked = nullptr;
    decltype(&xcb_get_selection_owner) getSelectionOwner = nullptr;
    decltype(&xcb_grab_server_checked) grabServerChecked = nullptr;
    decltype(&xcb_ungrab_server) ungrabServer = nullptr;
};

template <typename Entry>
bool Resolve(void* library, const char* name, Entry& into) {
    into = reinterpret_cast<Entry>(dlsym(library, name));
    return into != nullptr;
}

const ClaimCalls* LoadClaimCalls() {
    static std::once_flag once;
    static ClaimCalls calls;
    static bool loaded = false;
    std::call_once(once, [] {
        // Loaded for the session already; this only takes another reference.
        void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (xcb == nullptr) return;
        loaded = Resolve(xcb, "xcb_generate_id", calls.generateId) &&
                 Resolve(xcb, "xcb_create_window_checked", calls.createWindowChecked) &&
                 Resolve(xcb, "xcb_change_property_checked", calls.changePropertyChecked) &&
                 Resolve(xcb, "xcb_set_selection_owner_checked", calls.setSelectionOwnerChecked) &&
                 Resolve(xcb, "xcb_get_selection_owner", calls.getSelectionOwner) &&
                 Resolve(xcb, "xcb_grab_server_checked", calls.grabServerChecked) &&
                 Resolve(xcb, "xcb_ungrab_server", calls.ungrabServer);
    });
    return loaded ? &calls : nullptr;
}

bool Usable(const XSession& session) { return session.connection() != nullptr && !session.lost(); }

// Replies are checked against their fixed size before use; a short one is a
// broken server and loses the session.
template <typename Reply>
Reply* Checked(XSession& session, void* reply) {
    if (reply != nullptr && !FixedReplyHolds(reply, sizeof(Reply))) {
        session.MarkMalformed();
        std::free(reply);
        return nullptr;
    }
    return static_cast<Reply*>(reply);
}

// The atom of a name; create false: XCB_ATOM_NONE where the server never
// made it. False when the server did not answer.
bool Atom(XSession& session, const char* name, bool create, xcb_atom_t* atom) {
    const XEntryPoints& x = session.x();
    xcb_generic_error_t* error = nullptr;
    auto* reply = Checked<xcb_intern_atom_reply_t>(
        session, AwaitReply(session,
                            x.internAtom(session.connection(), create ? 0 : 1,
                                         static_cast<uint16_t>(std::strlen(name)), name)
                                .sequence,
                            &error));
    std::free(error);
    if (reply == nullptr) return false;
    *atom = reply->atom;
    std::free(reply);
    return true;
}

// The selection's owner window (XCB_WINDOW_NONE: none); false unanswered.
bool Owner(XSession& session, const ClaimCalls& calls, xcb_atom_t selection, uint32_t* owner) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = Checked<xcb_get_selection_owner_reply_t>(
        session,
        AwaitReply(session, calls.getSelectionOwner(session.connection(), selection).sequence, &error));
    std::free(error);
    if (reply == nullptr) return false;
    *owner = reply->owner;
    std::free(reply);
    return true;
}

// What the owner window carries; a window gone meanwhile, or one carrying
// nothing of the expected form, leaves the fields empty.
void ReadHolder(XSession& session, uint32_t window, ScreenClaimHolder* holder) {
    const XEntryPoints& x = session.x();
    holder->window = window;
    holder->pid = 0;
    holder->statusPath.clear();
    xcb_atom_t pidAtom = XCB_ATOM_NONE, statusAtom = XCB_ATOM_NONE;
    if (!Atom(session, kPidAtom, false, &pidAtom) || !Atom(session, kStatusAtom, false, &statusAtom)) return;
    for (const xcb_atom_t atom : {pidAtom, statusAtom}) {
        if (atom == XCB_ATOM_NONE) continue;
        const bool isPid = atom == pidAtom;
        xcb_generic_error_t* error = nullptr;
        void* raw = AwaitReply(session,
                               x.getProperty(session.connection(), 0, window, atom,
                                             isPid ? XCB_ATOM_CARDINAL : XCB_ATOM_STRING, 0,
                                             isPid ? 1 : kStatusUnits)
                                   .sequence,
                               &error);
        std::free(error);
        auto* reply = static_cast<xcb_get_property_reply_t*>(raw);
        if (reply != nullptr && !PropertyReplyHolds(*reply)) {
            session.MarkMalformed();
            std::free(reply);
            return;
        }
        if (reply == nullptr) continue;
        const int length = x.getPropertyValueLength(reply);
        const void* value = x.getPropertyValue(reply);
        if (isPid && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && length == 4) {
            uint32_t pid = 0;
            std::memcpy(&pid, value, sizeof pid);
            if (pid > 0 && pid <= 0x7FFFFFFF) holder->pid = static_cast<long>(pid);
        } else if (!isPid && reply->type == XCB_ATOM_STRING && reply->format == 8 && reply->bytes_after == 0 &&
                   length > 0) {
            const std::string path(static_cast<const char*>(value), static_cast<size_t>(length));
            if (path.find('\0') == std::string::npos && path[0] == '/') holder->statusPath = path;
        }
        std::free(reply);
    }
}

// The grab ends on every path; a connection that broke has no grab left.
class ServerGrab {
public:
    ServerGrab(XSession& session, const ClaimCalls& calls) : session_(session), calls_(calls) {}
    ~ServerGrab() {
        if (!held_ || session_.lost()) return;
        calls_.ungrabServer(session_.connection());
        session_.x().flush(session_.connection());
    }
    bool Take() {
        held_ = AwaitAccepted(session_, calls_.grabServerChecked(session_.connection()).sequence);
        return held_;
    }

private:
    XSession& session_;
    const ClaimCalls& calls_;
    bool held_ = false;
};

ScreenClaim Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return ScreenClaim::kFailed;
}

// A request that came back with an error: refused while the connection
// stands, else the connection's loss.
ScreenClaim Refused(XSession& session, XErrorTrap& trap, std::string* why, const std::string& reason) {
    if (trap.Failed() || session.lost()) return Fail(why, ConnectionLossReason(session));
    *why = reason;
    return ScreenClaim::kRefused;
}

}  // namespace

std::string ScreenClaimName(const std::string& prefix, int screen) {
    return prefix + "_S" + std::to_string(screen);
}

ScreenClaim ClaimScreenSelection(XSession& session, const std::string& selection, long pid,
                                 const std::string& statusPath, ScreenClaimHolder* holder,
                                 std::string* why) {
    *holder = ScreenClaimHolder();
    const ClaimCalls* calls = LoadClaimCalls();
    if (calls == nullptr) return Fail(why, "libxcb lacks the calls that claim a selection");
    if (!Usable(session)) return Fail(why, "the X connection is not open");
    const std::string display = " (X display " + session.name() + ")";
    XErrorTrap trap(session);
    xcb_connection_t* c = session.connection();
    xcb_atom_t atom = XCB_ATOM_NONE, pidAtom = XCB_ATOM_NONE, statusAtom = XCB_ATOM_NONE;
    if (!Atom(session, selection.c_str(), true, &atom) || !Atom(session, kPidAtom, true, &pidAtom) ||
        !Atom(session, kStatusAtom, true, &statusAtom) || atom == XCB_ATOM_NONE) {
        return Refused(session, trap, why, "the X server did not name the selection " + selection + display);
    }
    ServerGrab grab(session, *calls);
    if (!grab.Take()) return Refused(session, trap, why, "the X server refused a grab" + display);
    uint32_t owner = XCB_WINDOW_NONE;
    if (!Owner(session, *calls, atom, &owner)) {
        return Refused(session, trap, why, "the X server did not say who owns " + selection + display);
    }
    if (owner != XCB_WINDOW_NONE) {
        ReadHolder(session, owner, holder);
        return trap.Failed() ? Fail(why, ConnectionLossReason(session)) : ScreenClaim::kHeld;
    }
    // Input-only and never mapped: nothing of it is ever seen.
    const uint32_t window = calls->generateId(c);
    const uint32_t values[] = {1};  // override-redirect: no window manager takes it
    const bool made =
        AwaitAccepted(session, calls->createWindowChecked(c, XCB_COPY_FROM_PARENT, window, session.root(), -1, -1, 1,
                                                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                                          XCB_CW_OVERRIDE_REDIRECT, values)
                                   .sequence);
    if (!made) return Refused(session, trap, why, "the X server refused the window that holds " + selection + display);
    const uint32_t pidValue = static_cast<uint32_t>(pid);
    bool marked = AwaitAccepted(session, calls->changePropertyChecked(c, XCB_PROP_MODE_REPLACE, window, pidAtom,
                                                                      XCB_ATOM_CARDINAL, 32, 1, &pidValue)
                                             .sequence);
    if (marked && !statusPath.empty()) {
        marked = AwaitAccepted(session, calls->changePropertyChecked(c, XCB_PROP_MODE_REPLACE, window, statusAtom,
                                                                     XCB_ATOM_STRING, 8,
                                                                     static_cast<uint32_t>(statusPath.size()),
                                                                     statusPath.data())
                                            .sequence);
    }
    if (!marked) return Refused(session, trap, why, "the X server refused the holder's properties" + display);
    if (!AwaitAccepted(session, calls->setSelectionOwnerChecked(c, window, atom, XCB_CURRENT_TIME).sequence)) {
        return Refused(session, trap, why, "the X server refused the selection " + selection + display);
    }
    // Read back: the owner is ours only when the server says so.
    if (!Owner(session, *calls, atom, &owner)) {
        return Refused(session, trap, why, "the X server did not say who owns " + selection + display);
    }
    if (owner != window) {
        if (owner != XCB_WINDOW_NONE) ReadHolder(session, owner, holder);
        return trap.Failed() ? Fail(why, ConnectionLossReason(session)) : ScreenClaim::kHeld;
    }
    if (trap.Failed()) return Fail(why, ConnectionLossReason(session));
    holder->window = window;
    holder->pid = pid;
    holder->statusPath = statusPath;
    return ScreenClaim::kClaimed;
}

bool FindScreenSelectionHolder(XSession& session, const std::string& selection, ScreenClaimHolder* holder,
                               std::string* why) {
    *holder = ScreenClaimHolder();
    const ClaimCalls* calls = LoadClaimCalls();
    if (calls == nullptr) {
        *why = "libxcb lacks the calls that read a selection";
        return false;
    }
    if (!Usable(session)) {
        *why = "the X connection is not open";
        return false;
    }
    XErrorTrap trap(session);
    xcb_atom_t atom = XCB_ATOM_NONE;
    uint32_t owner = XCB_WINDOW_NONE;
    if (!Atom(session, selection.c_str(), false, &atom) ||
        (atom != XCB_ATOM_NONE && !Owner(session, *calls, atom, &owner))) {
        *why = "the X server did not say who owns " + selection + " (X display " + session.name() + ")";
        return false;
    }
    if (owner != XCB_WINDOW_NONE) ReadHolder(session, owner, holder);
    if (trap.Failed()) {
        *why = ConnectionLossReason(session);
        return false;
    }
    return true;
}

}  // namespace ambrel_platform
