// The schedule's clock, the one place `ambrel run` asks what time it is for
// the schedule: the wall clock, or (--at, --speed) an instant of the
// caller's choosing that runs N times faster. Also the ISO 8601 instants it
// reads and prints. No I/O but the system's time zone, which SystemUtcOffset
// reads: the caller passes the clocks' readings.
#pragma once

#include <string>

#include "schedule/schedule.h"

namespace ambrel_tool {

struct ScheduleClock {
    bool followsWallClock = true;  // no --at and a speed of 1
    double startInstant = 0.0;     // Unix seconds at startMonotonic
    double startMonotonic = 0.0;   // seconds of a monotonic clock
    double speed = 1.0;
};

// A clock that starts at startInstant (when given, else at wallNow) and runs
// speed times faster than the monotonic clock.
ScheduleClock MakeScheduleClock(bool hasStart, double startInstant, double speed, double wallNow,
                                double monotonicNow);

// The schedule's instant, Unix seconds: always within the instants the
// schedule covers (kEarliestInstant to kLatestInstant), held at the last one
// once a fast clock runs past it.
double ScheduleTime(const ScheduleClock& clock, double wallNow, double monotonicNow);

// "2026-12-24T23:00:00Z", "2026-12-24T23:00+01:00", "2026-12-24T23:00:00.5-0530":
// a date, a time to the minute or finer, and a zone (Z or an offset), within
// the instants the schedule covers. False with the reason otherwise.
bool ParseInstant(const std::string& text, double* unixSeconds, std::string* why);

// Local time minus UTC at an instant, in seconds, as the system's time zone
// (TZ, else /etc/localtime) has it; 0 where the C library cannot say.
long SystemUtcOffset(double unixSeconds);

// "2026-12-25T00:00:00+01:00", to the second (rounded), in local time with
// the offset at that instant ("Z" for an offset of 0), so the text reads back
// as the same instant. In UTC where the offset is no whole number of minutes
// (a local mean time of old) or the local date falls outside the years
// covered. An instant outside those covered is shown as the nearer end.
std::string FormatInstant(double unixSeconds, const UtcOffsetFunction& utcOffset = SystemUtcOffset);

}  // namespace ambrel_tool
