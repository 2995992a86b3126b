// The reading schedule of `ambrel run`: by the Sun's elevation or by the
// clock, which period an instant falls in, how far through it, and the
// temperature and brightness of that instant. No I/O: local time comes from
// the caller's offset function.
#pragma once

#include <functional>
#include <vector>

namespace ambrel_tool {

enum class SchedulePeriod { kDay, kNight, kDusk, kDawn };

const char* PeriodName(SchedulePeriod period);

// Minutes after local midnight; end < start for a window across midnight.
// Where the clock is set back its repeated stretch is passed once (the
// schedule holds at the time reached); where it skips ahead, so does the window.
struct ClockWindow {
    int start = 0;
    int end = 0;
};

// Minutes from start to end (a window across midnight wraps).
int WindowLength(const ClockWindow& window);

struct ScheduleSettings {
    bool bySun = true;
    double latitude = 0.0;    // degrees, north positive
    double longitude = 0.0;   // degrees, east positive
    double highElevation = 3.0;  // day at or above
    double lowElevation = -6.0;  // night at or below
    ClockWindow dusk;
    ClockWindow dawn;
    double dayTemperature = 6500.0;
    double nightTemperature = 4500.0;
    // A period at the output's own calibration instead of a kelvin (what
    // `reset` shows): its temperature above is then not used.
    bool dayCalibration = false;
    bool nightCalibration = false;
    double dayBrightness = 1.0;
    double nightBrightness = 1.0;
};

// The instants the schedule covers, Unix seconds: the years --at takes,
// 1583-01-01T00:00:00Z to 9999-12-31T23:59:59Z. Every function here takes an
// instant outside them (infinities included) as the nearer end, and NaN as
// the earliest, so the schedule holds still beyond either end.
inline constexpr double kEarliestInstant = -12212553600.0;
inline constexpr double kLatestInstant = 253402300799.0;

double ClampInstant(double unixSeconds);

// Local time minus UTC, in seconds, at a Unix time.
using UtcOffsetFunction = std::function<long(double unixSeconds)>;

struct ScheduleState {
    double time = 0.0;         // Unix seconds, within the instants covered
    double elevation = 0.0;    // degrees; NaN by the clock
    SchedulePeriod period = SchedulePeriod::kDay;
    double temperature = 0.0;  // kelvin; with a calibration end, the other (kelvin) end
    double brightness = 1.0;
    // The loop shows the output's own calibration here (reset's ramp, with the brightness) and ignores temperature.
    bool showsCalibration = false;
    // 0..1, the way from temperature to the calibration: the loop shows the output's calibration white
    // mixed in by this share (its kelvin = temperature + (calibration white - temperature) x share);
    // 1 with showsCalibration, 0 when neither end is the calibration.
    double calibrationShare = 0.0;
};

// Period, temperature and brightness at an instant. Cheap: the loop calls it
// at every step.
ScheduleState ScheduleAt(const ScheduleSettings& settings, const UtcOffsetFunction& utcOffset,
                         double unixSeconds);

struct ScheduleChange {
    double time = 0.0;  // Unix seconds, to well within a second
    SchedulePeriod period = SchedulePeriod::kDay;  // the period that begins
};

// The next count changes after an instant, in order; fewer when the
// schedule holds still for longer than a year (the Sun that never sets or
// never reaches the elevations).
std::vector<ScheduleChange> NextChanges(const ScheduleSettings& settings, const UtcOffsetFunction& utcOffset,
                                        double unixSeconds, int count);

// The last change at or before an instant; false when there is none within a year.
bool PreviousChange(const ScheduleSettings& settings, const UtcOffsetFunction& utcOffset, double unixSeconds,
                    ScheduleChange* change);

// How far through its period an instant is, 0 to 1: in the elevation for a
// dusk or dawn by the Sun (the temperature follows it), in time otherwise;
// NaN when the period has no start or no end within a year.
double ScheduleProgress(const ScheduleSettings& settings, const UtcOffsetFunction& utcOffset,
                        const ScheduleState& state);

// Schedule seconds after an instant until the temperature will have moved by
// about stepKelvin (or the brightness by stepBrightness), judged from the
// rate at that instant; +infinity while neither moves (by day, by night and
// from the last instant covered on).
double SecondsUntilStep(const ScheduleSettings& settings, const UtcOffsetFunction& utcOffset,
                        double unixSeconds, double stepKelvin, double stepBrightness);

}  // namespace ambrel_tool
