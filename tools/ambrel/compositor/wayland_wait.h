// The one way this client waits on a compositor: a sync request answered by
// a deadline, reading and dispatching whatever comes before the answer. A
// bare wl_display_roundtrip would wait for ever on a compositor that stops
// answering.
#pragma once

#include <chrono>

struct wl_display;

namespace ambrel_platform {

// How long a compositor has to answer one round trip.
inline constexpr std::chrono::milliseconds kWaylandAnswerDeadline{5000};

enum class WaylandWait {
    kAnswered,
    kSilent,  // no answer by the deadline
    kBroken,  // the connection failed (wl_display_get_error says how)
};

// What poll() may wait, in milliseconds, before the deadline; 0 once it has passed.
int PollTimeoutUntil(std::chrono::steady_clock::time_point deadline);

// Sends a sync and dispatches events until its answer or the deadline.
WaylandWait RoundtripBy(wl_display* display, std::chrono::steady_clock::time_point deadline);

// Reads and dispatches what has already arrived, without waiting, and sends
// what is queued; kBroken when the connection failed.
WaylandWait DispatchArrived(wl_display* display);

}  // namespace ambrel_platform
