#include "run/foreground_hold.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "compositor/wayland_display.h"

namespace ambrel_tool {
namespace {

sigset_t HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// set wrote nothing on an output that came later: its control, asked for on
// arrival, is given back.
void LetGoOfAdded(ScreenConnection& screen, const std::vector<ambrel_platform::WaylandChange>& changes) {
    for (const ambrel_platform::WaylandChange& c : changes) {
        if (c.kind != ambrel_platform::WaylandChangeKind::kOutputAdded) continue;
        ScreenOutput added;
        added.crtc = c.global;
        screen.Release(added);
    }
}

}  // namespace

void BlockHoldSignals() {
    const sigset_t set = HoldSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool HoldUntilSignalled(ScreenConnection& screen, std::string* why) {
    const sigset_t set = HoldSignals();
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (signals < 0) {
        *why = std::string("the signals that end the hold cannot be waited for: ") + std::strerror(errno);
        return false;
    }
    ambrel_platform::WaylandDisplay* wayland = screen.wayland();
    bool signalled = false;
    while (!signalled) {
        if (wayland != nullptr && wayland->lost()) {
            *why = wayland->lossReason();
            break;
        }
        // What came in during the writes waits in the client, not on the socket.
        const bool waiting = wayland != nullptr && wayland->changesWaiting();
        pollfd fds[2] = {{signals, POLLIN, 0}, {wayland != nullptr ? wayland->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waiting ? 0 : -1);
        if (ready < 0 && errno != EINTR) {
            *why = std::string("waiting for the end of the hold failed: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents != 0) {
            signalfd_siginfo info {};
            signalled = ::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
        }
        if (wayland != nullptr && (waiting || fds[1].revents != 0)) {
            std::vector<ambrel_platform::WaylandChange> changes;
            wayland->Dispatch(&changes);
            LetGoOfAdded(screen, changes);
        }
    }
    ::close(signals);
    return signalled;
}

}  // namespace ambrel_tool
