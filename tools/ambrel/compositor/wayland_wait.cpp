#include "compositor/wayland_wait.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace ambrel_platform {
namespace {

using Clock = std::chrono::steady_clock;

struct SyncAnswer {
    wl_callback* callback = nullptr;
    bool answered = false;
};

void OnSyncDone(void* data, wl_callback* callback, uint32_t) {
    auto* answer = static_cast<SyncAnswer*>(data);
    answer->answered = true;
    wl_callback_destroy(callback);
    answer->callback = nullptr;
}

const wl_callback_listener kSyncListener = {OnSyncDone};

// Sends what is queued; *more when the socket took only part of it.
bool Flush(wl_display* display, bool* more) {
    *more = false;
    if (wl_display_flush(display) >= 0) return true;
    if (errno != EAGAIN) return false;
    *more = true;
    return true;
}

// One read of the socket within the timeout (0: what has arrived), then the
// dispatch of every event queued. kSilent when nothing came in time.
WaylandWait ReadOnce(wl_display* display, int timeout) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return WaylandWait::kBroken;
    }
    bool more = false;
    if (!Flush(display, &more)) {
        wl_display_cancel_read(display);
        return WaylandWait::kBroken;
    }
    pollfd watch{wl_display_get_fd(display), static_cast<short>(POLLIN | (more ? POLLOUT : 0)), 0};
    int ready = ::poll(&watch, 1, timeout);
    if (ready < 0 && errno == EINTR) ready = 0;
    if (ready <= 0 || (watch.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        wl_display_cancel_read(display);
        if (ready < 0) return WaylandWait::kBroken;
        return ready == 0 && timeout > 0 ? WaylandWait::kSilent : WaylandWait::kAnswered;
    }
    if (wl_display_read_events(display) < 0) return WaylandWait::kBroken;
    if (wl_display_dispatch_pending(display) < 0) return WaylandWait::kBroken;
    return WaylandWait::kAnswered;
}

}  // namespace

int PollTimeoutUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

WaylandWait RoundtripBy(wl_display* display, Clock::time_point deadline) {
    if (wl_display_get_error(display) != 0) return WaylandWait::kBroken;
    SyncAnswer answer;
    answer.callback = wl_display_sync(display);
    if (answer.callback == nullptr) return WaylandWait::kBroken;
    wl_callback_add_listener(answer.callback, &kSyncListener, &answer);
    WaylandWait result = WaylandWait::kAnswered;
    while (!answer.answered) {
        const int left = PollTimeoutUntil(deadline);
        if (left == 0) {
            result = WaylandWait::kSilent;
            break;
        }
        const WaylandWait once = ReadOnce(display, left);
        if (once == WaylandWait::kBroken) {
            result = once;
            break;
        }
    }
    if (answer.callback != nullptr) wl_callback_destroy(answer.callback);
    if (result == WaylandWait::kAnswered && wl_display_get_error(display) != 0) return WaylandWait::kBroken;
    return result;
}

WaylandWait DispatchArrived(wl_display* display) {
    if (wl_display_get_error(display) != 0) return WaylandWait::kBroken;
    const WaylandWait once = ReadOnce(display, 0);
    if (once == WaylandWait::kBroken) return once;
    bool more = false;
    if (!Flush(display, &more)) return WaylandWait::kBroken;
    return WaylandWait::kAnswered;
}

}  // namespace ambrel_platform
