#include "platform/x11/reply_wait.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>

#include "platform/x11/entry_points.h"

namespace ambrel_platform {
namespace {

// A wake-up now and then whatever the socket says: nothing waits on one
// poll alone.
constexpr int kSliceMilliseconds = 100;

}  // namespace

void* AwaitReply(XSession& session, unsigned int sequence, xcb_generic_error_t** error) {
    *error = nullptr;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    if (x.flush(c) <= 0) return nullptr;
    const int fd = x.fileDescriptor(c);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* refused = nullptr;
        if (x.pollForReply(c, sequence, &reply, &refused) != 0) {
            *error = refused;
            return reply;
        }
        if (x.connectionHasError(c) != 0) return nullptr;
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMilliseconds) < 0 && errno != EINTR) return nullptr;
    }
}

bool AwaitAccepted(XSession& session, unsigned int sequence) {
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    // A later request's answer says the server has dealt with this one.
    xcb_generic_error_t* error = nullptr;
    void* focus = AwaitReply(session, x.getInputFocus(c).sequence, &error);
    const bool answered = focus != nullptr;
    std::free(focus);
    std::free(error);
    if (!answered) return false;
    void* none = nullptr;
    error = nullptr;
    const bool done = x.pollForReply(c, sequence, &none, &error) != 0;
    const bool refused = error != nullptr;
    std::free(none);
    std::free(error);
    return done && !refused && x.connectionHasError(c) == 0;
}

}  // namespace ambrel_platform
