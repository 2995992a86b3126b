#include "schedule/schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "schedule/solar_position.h"

namespace ambrel_tool {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// The temperature a state names when both ends are the calibration and none is used.
constexpr double kNeutralTemperature = 6500.0;
// How far the calibration's white is taken to lie from a fade's kelvin end, to
// judge its steps: the schedule does not know the output. A calibration near
// D65 and the end's distance from it, but at least this, so steps err short.
constexpr double kLeastCalibrationDistance = 1000.0;
constexpr int kMinutesPerDay = 1440;
// How far the search for a change looks: a polar day or night is shorter.
constexpr double kHorizon = 366.0 * kSecondsPerDay;
// The grid the search samples the period on; the Sun's transits and
// antitransits are sampled besides, so a period that only touches the
// elevations around an extreme is not stepped over.
constexpr double kSunGrid = 600.0;
constexpr double kClockGrid = 60.0;
// Changes are located to this, well below the second the output shows.
constexpr double kPrecision = 0.01;
// The Sun's direction of travel is judged over this span either side.
constexpr double kSlopeSpan = 30.0;
// Every loop over time has a fixed number of steps, whatever its inputs: a
// bisection from a grid step to kPrecision takes 16 halvings, and the
// search's horizon holds 367 transits.
constexpr int kMostHalvings = 64;
constexpr int kMostTransits = 370;
// The most a clock is set back at once (summer time is an hour, some zones'
// double summer time two).
constexpr double kLongestFold = 7200.0;

double Mix(double from, double to, double w) { return from + (to - from) * w; }

double Clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// x held between a and b, in either order: Mix's rounding never leaves the range.
double Between(double x, double a, double b) { return std::min(std::max(x, std::min(a, b)), std::max(a, b)); }

// Local time in seconds (Unix seconds plus the offset). Where the clock was
// set back (the end of summer time) it repeats the stretch before; there it
// holds at the time it had reached, so a window inside that stretch is passed
// once and a period does not turn back to the one before.
double LocalSeconds(const UtcOffsetFunction& utcOffset, double unixSeconds) {
    const double now = static_cast<double>(utcOffset(unixSeconds));
    const double before = static_cast<double>(utcOffset(unixSeconds - kLongestFold));
    const double setBack = before - now;
    if (!(setBack > 0.0 && setBack <= kLongestFold)) return unixSeconds + now;
    // The instant the clock went back, to a second.
    double from = unixSeconds - kLongestFold, to = unixSeconds;
    for (int i = 0; i < kMostHalvings && to - from > 1.0; ++i) {
        const double middle = 0.5 * (from + to);
        if (static_cast<double>(utcOffset(middle)) == before) {
            from = middle;
        } else {
            to = middle;
        }
    }
    if (unixSeconds - to >= setBack) return unixSeconds + now;
    return to + before;
}

// Minutes since local midnight, with seconds as a fraction.
double LocalMinutes(const UtcOffsetFunction& utcOffset, double unixSeconds) {
    double seconds = std::fmod(LocalSeconds(utcOffset, unixSeconds), kSecondsPerDay);
    if (seconds < 0.0) seconds += kSecondsPerDay;
    return seconds / 60.0;
}

// Minutes from the window's start to a local time, wrapped to [0, 1440).
double MinutesIntoWindow(const ClockWindow& window, double localMinutes) {
    double into = localMinutes - window.start;
    if (into < 0.0) into += kMinutesPerDay;
    return into;
}

struct Classified {
    SchedulePeriod period;
    double weight;  // 0 at night, 1 by day: where temperature and brightness stand between them
};

Classified ClassifyBySun(const ScheduleSettings& s, double unixSeconds, double elevation) {
    // A Sun the equations cannot place (a latitude that is no number) leaves
    // the day's settings in force rather than a temperature of NaN.
    if (std::isnan(elevation)) return {SchedulePeriod::kDay, 1.0};
    if (elevation >= s.highElevation) return {SchedulePeriod::kDay, 1.0};
    if (elevation <= s.lowElevation) return {SchedulePeriod::kNight, 0.0};
    const double weight = Clamp01((elevation - s.lowElevation) / (s.highElevation - s.lowElevation));
    // Falling: dusk; rising: dawn. The slope, not the hour angle, so that at
    // the poles, where the Sun circles at one height, the season decides.
    const double later = SolarElevation(unixSeconds + kSlopeSpan, s.latitude, s.longitude);
    const double earlier = SolarElevation(unixSeconds - kSlopeSpan, s.latitude, s.longitude);
    return {later < earlier ? SchedulePeriod::kDusk : SchedulePeriod::kDawn, weight};
}

Classified ClassifyByClock(const ScheduleSettings& s, double localMinutes) {
    const double intoDusk = MinutesIntoWindow(s.dusk, localMinutes);
    if (intoDusk < WindowLength(s.dusk)) {
        return {SchedulePeriod::kDusk, 1.0 - intoDusk / WindowLength(s.dusk)};
    }
    const double intoDawn = MinutesIntoWindow(s.dawn, localMinutes);
    if (intoDawn < WindowLength(s.dawn)) {
        return {SchedulePeriod::kDawn, intoDawn / WindowLength(s.dawn)};
    }
    // Outside both windows: night when the last window to end was dusk.
    const double sinceDuskEnd = MinutesIntoWindow({s.dusk.end, 0}, localMinutes);
    const double sinceDawnEnd = MinutesIntoWindow({s.dawn.end, 0}, localMinutes);
    if (sinceDuskEnd < sinceDawnEnd) return {SchedulePeriod::kNight, 0.0};
    return {SchedulePeriod::kDay, 1.0};
}

SchedulePeriod PeriodAt(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, double unixSeconds) {
    return ScheduleAt(s, utcOffset, unixSeconds).period;
}

// The first instant in (from, to] with a period other than at from, given
// that the period at to differs; bisection on the period itself, so the
// result agrees with ScheduleAt.
double Bisect(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, double from, double to) {
    const SchedulePeriod before = PeriodAt(s, utcOffset, from);
    for (int i = 0; i < kMostHalvings && to - from > kPrecision; ++i) {
        const double middle = 0.5 * (from + to);
        if (PeriodAt(s, utcOffset, middle) == before) {
            from = middle;
        } else {
            to = middle;
        }
    }
    return to;
}

// Sample instants of the search from start over span seconds (either sign),
// in the direction of travel: the grid, plus the Sun's extremes by the Sun.
std::vector<double> SampleInstants(const ScheduleSettings& s, double start, double span) {
    const double grid = s.bySun ? kSunGrid : kClockGrid;
    std::vector<double> instants;
    const double direction = span < 0.0 ? -1.0 : 1.0;
    const double length = std::fabs(span);
    if (!(length > 0.0)) return instants;
    const long steps = static_cast<long>(std::ceil(length / grid));
    for (long k = 1; k < steps; ++k) instants.push_back(start + direction * grid * static_cast<double>(k));
    instants.push_back(start + span);
    if (s.bySun) {
        // Transits and antitransits: a day's highest and lowest Sun.
        double transit = SolarTransit(start, s.longitude) - kSecondsPerDay;
        const double lo = std::min(start, start + span), hi = std::max(start, start + span);
        for (int day = 0; day < kMostTransits && transit < hi + kSecondsPerDay; ++day) {
            for (const double extreme : {transit, transit + 0.5 * kSecondsPerDay}) {
                if (extreme > lo && extreme < hi) instants.push_back(extreme);
            }
            transit = SolarTransit(transit + kSecondsPerDay, s.longitude);
        }
        if (direction > 0.0) {
            std::sort(instants.begin(), instants.end());
        } else {
            std::sort(instants.begin(), instants.end(), [](double a, double b) { return a > b; });
        }
    }
    return instants;
}

// How far a search from an instant may look: its horizon, cut at the end
// of the instants the schedule covers (beyond it nothing changes).
double SearchSpan(const ScheduleSettings& s, double from, bool forward) {
    // A clock schedule repeats daily: two days hold any two changes.
    const double horizon = s.bySun ? kHorizon : 2.0 * kSecondsPerDay + 60.0;
    return forward ? std::min(horizon, kLatestInstant - from) : -std::min(horizon, from - kEarliestInstant);
}

}  // namespace

double ClampInstant(double unixSeconds) {
    if (std::isnan(unixSeconds) || unixSeconds < kEarliestInstant) return kEarliestInstant;
    return unixSeconds > kLatestInstant ? kLatestInstant : unixSeconds;
}

const char* PeriodName(SchedulePeriod period) {
    switch (period) {
        case SchedulePeriod::kDay: return "day";
        case SchedulePeriod::kNight: return "night";
        case SchedulePeriod::kDusk: return "dusk";
        case SchedulePeriod::kDawn: return "dawn";
    }
    return "day";
}

int WindowLength(const ClockWindow& window) {
    return ((window.end - window.start) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

ScheduleState ScheduleAt(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, double asked) {
    const double unixSeconds = ClampInstant(asked);
    ScheduleState state;
    state.time = unixSeconds;
    Classified classified{};
    if (s.bySun) {
        state.elevation = SolarElevation(unixSeconds, s.latitude, s.longitude);
        classified = ClassifyBySun(s, unixSeconds, state.elevation);
    } else {
        state.elevation = std::numeric_limits<double>::quiet_NaN();
        classified = ClassifyByClock(s, LocalMinutes(utcOffset, unixSeconds));
    }
    state.period = classified.period;
    // Elevations that are no numbers give a weight of NaN: the day's settings.
    const double weight = std::isnan(classified.weight) ? 1.0 : Clamp01(classified.weight);
    if (s.dayCalibration && s.nightCalibration) {
        // Both ends at the calibration: it all day and all night.
        state.temperature = kNeutralTemperature;
        state.calibrationShare = 1.0;
    } else if (s.dayCalibration) {
        // The kelvin held at the night's, the calibration mixed in by the day's weight.
        state.temperature = s.nightTemperature;
        state.calibrationShare = weight;
    } else if (s.nightCalibration) {
        state.temperature = s.dayTemperature;
        state.calibrationShare = 1.0 - weight;
    } else {
        state.temperature =
            Between(Mix(s.nightTemperature, s.dayTemperature, weight), s.nightTemperature, s.dayTemperature);
    }
    state.showsCalibration = state.calibrationShare >= 1.0;
    state.brightness = Between(Mix(s.nightBrightness, s.dayBrightness, weight), s.nightBrightness, s.dayBrightness);
    return state;
}

std::vector<ScheduleChange> NextChanges(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset,
                                        double asked, int count) {
    const double unixSeconds = ClampInstant(asked);
    std::vector<ScheduleChange> changes;
    double previous = unixSeconds;
    SchedulePeriod period = PeriodAt(s, utcOffset, unixSeconds);
    for (const double instant : SampleInstants(s, unixSeconds, SearchSpan(s, unixSeconds, true))) {
        if (static_cast<int>(changes.size()) >= count) break;
        const SchedulePeriod here = PeriodAt(s, utcOffset, instant);
        if (here != period) {
            const double at = Bisect(s, utcOffset, previous, instant);
            changes.push_back({at, PeriodAt(s, utcOffset, at)});
            period = changes.back().period;
            // A second change inside one grid step: look again from this one.
            if (period != here && static_cast<int>(changes.size()) < count) {
                const double again = Bisect(s, utcOffset, at, instant);
                changes.push_back({again, PeriodAt(s, utcOffset, again)});
                period = changes.back().period;
            }
        }
        previous = instant;
    }
    if (static_cast<int>(changes.size()) > count) changes.resize(count);
    return changes;
}

bool PreviousChange(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, double asked,
                    ScheduleChange* change) {
    const double unixSeconds = ClampInstant(asked);
    const SchedulePeriod period = PeriodAt(s, utcOffset, unixSeconds);
    double later = unixSeconds;
    for (const double instant : SampleInstants(s, unixSeconds, SearchSpan(s, unixSeconds, false))) {
        if (PeriodAt(s, utcOffset, instant) != period) {
            // The last instant before the current period began.
            double from = instant, to = later;
            for (int i = 0; i < kMostHalvings && to - from > kPrecision; ++i) {
                const double middle = 0.5 * (from + to);
                if (PeriodAt(s, utcOffset, middle) == period) {
                    to = middle;
                } else {
                    from = middle;
                }
            }
            *change = {to, period};
            return true;
        }
        later = instant;
    }
    return false;
}

double ScheduleProgress(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, const ScheduleState& state) {
    const bool twilight = state.period == SchedulePeriod::kDusk || state.period == SchedulePeriod::kDawn;
    if (s.bySun && twilight) {
        const double risen = Clamp01((state.elevation - s.lowElevation) / (s.highElevation - s.lowElevation));
        return state.period == SchedulePeriod::kDawn ? risen : 1.0 - risen;
    }
    const double time = ClampInstant(state.time);
    ScheduleChange began;
    if (!PreviousChange(s, utcOffset, time, &began)) return std::numeric_limits<double>::quiet_NaN();
    const std::vector<ScheduleChange> next = NextChanges(s, utcOffset, time, 1);
    if (next.empty()) return std::numeric_limits<double>::quiet_NaN();
    const double length = next[0].time - began.time;
    return length > 0.0 ? Clamp01((time - began.time) / length) : 0.0;
}

double SecondsUntilStep(const ScheduleSettings& s, const UtcOffsetFunction& utcOffset, double asked,
                        double stepKelvin, double stepBrightness) {
    const double unixSeconds = ClampInstant(asked);
    // At the end of the instants covered the schedule holds still for good.
    if (unixSeconds >= kLatestInstant) return std::numeric_limits<double>::infinity();
    const ScheduleState now = ScheduleAt(s, utcOffset, unixSeconds);
    if (now.period == SchedulePeriod::kDay || now.period == SchedulePeriod::kNight) {
        return std::numeric_limits<double>::infinity();
    }
    constexpr double kProbe = 10.0;
    const ScheduleState soon = ScheduleAt(s, utcOffset, unixSeconds + kProbe);
    // The calibration's share moves the white by its (guessed) distance from the kelvin end.
    const double calibrationDistance =
        std::max(std::fabs(now.temperature - kNeutralTemperature), kLeastCalibrationDistance);
    const double kelvinRate =
        (std::fabs(soon.temperature - now.temperature) +
         std::fabs(soon.calibrationShare - now.calibrationShare) * calibrationDistance) /
        kProbe;
    const double brightnessRate = std::fabs(soon.brightness - now.brightness) / kProbe;
    double seconds = std::numeric_limits<double>::infinity();
    if (kelvinRate > 0.0) seconds = std::min(seconds, stepKelvin / kelvinRate);
    if (brightnessRate > 0.0) seconds = std::min(seconds, stepBrightness / brightnessRate);
    // The twilight ends at most a probe away from a stand-still: look again by then.
    return std::min(seconds, kProbe);
}

}  // namespace ambrel_tool
