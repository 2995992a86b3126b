// The schedule and its clock at the ends of the instants they cover and far
// beyond them: a fast clock holds at the last instant, every search ends
// within a fixed number of steps, and no temperature leaves the schedule's
// own range, whatever instant (NaN and infinities included) is asked about.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Worked out with `date -u -d 1583-01-01T00:00:00Z +%s` and `... 9999-12-31T23:59:59Z`.
constexpr double kFirst = -12212553600.0;
constexpr double kLast = 253402300799.0;

TEST(ScheduleBounds, InstantsOfAtLieWithinTheYears1583To9999) {
    double seconds = 0.0;
    std::string why;
    ASSERT_TRUE(ParseInstant("1583-01-01T00:00:00Z", &seconds, &why)) << why;
    EXPECT_EQ(seconds, kFirst);
    ASSERT_TRUE(ParseInstant("9999-12-31T23:59:59Z", &seconds, &why)) << why;
    EXPECT_EQ(seconds, kLast);
    EXPECT_EQ(kEarliestInstant, kFirst);
    EXPECT_EQ(kLatestInstant, kLast);
    // A zone that takes the first or last day past the years' ends.
    for (const char* text : {"1583-01-01T00:30+01:00", "9999-12-31T23:30:00-01:00", "9999-12-31T23:59:59.5Z"}) {
        EXPECT_FALSE(ParseInstant(text, &seconds, &why)) << text;
        EXPECT_NE(why.find("lies outside"), std::string::npos) << text << ": " << why;
    }
    EXPECT_EQ(FormatInstant(1e308), "9999-12-31T23:59:59Z");
    EXPECT_EQ(FormatInstant(kInf), "9999-12-31T23:59:59Z");
    EXPECT_EQ(FormatInstant(-kInf), "1583-01-01T00:00:00Z");
    EXPECT_EQ(FormatInstant(kNaN), "1583-01-01T00:00:00Z");
}

TEST(ScheduleBounds, AFastClockHoldsAtTheLastInstant) {
    const double start = 1798153200.0;  // 2026-12-24T23:00:00Z
    const struct {
        double speed;
        double monotonic;  // seconds after the clock was made
        double expected;   // NaN: only within the bounds
    } cases[] = {
        {1e6, 1.0, start + 1e6},
        {1e6, 2.5e5, start + 2.5e11},            // year 9948
        {1e6, 2.6e5, kLast},                     // past the end: held
        {1e6, 1e12, kLast},
        {1e6, kInf, kLast},
        {1e308, 1.0, kLast},
        {1e308, 1e308, kLast},
        {kInf, 1.0, kLast},
        {1e6, kNaN, kNaN},
        {kNaN, 1.0, kNaN},
        {kInf, 0.0, kNaN},  // inf * 0
    };
    double previous = -kInf;
    for (const auto& c : cases) {
        const ScheduleClock clock = MakeScheduleClock(true, start, c.speed, 1000.0, 5.0);
        const double t = ScheduleTime(clock, 1000.0 + c.monotonic, 5.0 + c.monotonic);
        EXPECT_GE(t, kFirst) << c.speed << " " << c.monotonic;
        EXPECT_LE(t, kLast) << c.speed << " " << c.monotonic;
        if (!std::isnan(c.expected)) {
            EXPECT_EQ(t, c.expected) << c.speed << " " << c.monotonic;
        }
        if (c.speed == 1e6 && !std::isnan(c.monotonic)) {
            EXPECT_GE(t, previous);  // never back
            previous = t;
        }
    }
    // A start beyond the end, and a wall clock set to absurd times.
    EXPECT_EQ(ScheduleTime(MakeScheduleClock(true, 1e300, 2.0, 0.0, 0.0), 0.0, 10.0), kLast);
    const ScheduleClock wall = MakeScheduleClock(false, 0.0, 1.0, 0.0, 0.0);
    EXPECT_EQ(ScheduleTime(wall, 1e300, 1.0), kLast);
    EXPECT_EQ(ScheduleTime(wall, -1e300, 1.0), kFirst);
    EXPECT_EQ(ScheduleTime(wall, kNaN, 1.0), kFirst);
}

// A local-time function that counts its calls: a clock schedule asks it once
// for every instant it looks at, so the count is the search's steps. Past a
// bound far beyond any search's it throws, so a search that would never end
// fails the test instead.
struct CountingOffset {
    long calls = 0;
    long offset = 0;
    UtcOffsetFunction Function() {
        return [this](double) {
            if (++calls > 2000000) throw std::runtime_error("the search does not end");
            return offset;
        };
    }
};

ScheduleSettings ByClockAcrossMidnight() {
    ScheduleSettings s;
    s.bySun = false;
    s.dusk = {23 * 60, 30};  // 23:00 to 00:30, so the last instant lies in a dusk
    s.dawn = {6 * 60, 7 * 60};
    s.dayTemperature = 6500.0;
    s.nightTemperature = 3400.0;
    s.nightBrightness = 0.6;
    return s;
}

ScheduleSettings BySun(double latitude, double longitude) {
    ScheduleSettings s;
    s.latitude = latitude;
    s.longitude = longitude;
    s.dayTemperature = 6500.0;
    s.nightTemperature = 3400.0;
    s.nightBrightness = 0.6;
    return s;
}

const double kInstants[] = {kLast - 86400.0, kLast - 600.0, kLast, kLast + 1.0, 1e12, 1e15, 1e17, 1e300,
                            kInf, -kInf, kNaN, kFirst - 1.0, kFirst, kFirst + 600.0, -1e15};

// What every function says at an instant stays inside the schedule's ranges.
void ExpectWithinBounds(const ScheduleSettings& s, const UtcOffsetFunction& offset, double instant,
                        const std::string& what) {
    const auto begun = std::chrono::steady_clock::now();
    const ScheduleState state = ScheduleAt(s, offset, instant);
    EXPECT_GE(state.time, kFirst) << what;
    EXPECT_LE(state.time, kLast) << what;
    EXPECT_GE(state.temperature, s.nightTemperature) << what;
    EXPECT_LE(state.temperature, s.dayTemperature) << what;
    EXPECT_GE(state.brightness, s.nightBrightness) << what;
    EXPECT_LE(state.brightness, s.dayBrightness) << what;
    // Beyond either end: what the end says.
    const double end = std::isnan(instant) || instant < kFirst ? kFirst : (instant > kLast ? kLast : instant);
    EXPECT_EQ(state.temperature, ScheduleAt(s, offset, end).temperature) << what;

    const std::vector<ScheduleChange> next = NextChanges(s, offset, instant, 2);
    EXPECT_LE(next.size(), 2u) << what;
    double after = state.time;
    for (const ScheduleChange& change : next) {
        EXPECT_GT(change.time, after) << what;
        EXPECT_LE(change.time, kLast) << what;
        after = change.time;
    }
    ScheduleChange began;
    if (PreviousChange(s, offset, instant, &began)) {
        EXPECT_GE(began.time, kFirst) << what;
        EXPECT_LE(began.time, state.time) << what;
    }
    const double progress = ScheduleProgress(s, offset, state);
    if (!std::isnan(progress)) {
        EXPECT_GE(progress, 0.0) << what;
        EXPECT_LE(progress, 1.0) << what;
    }
    const double step = SecondsUntilStep(s, offset, instant, 2.0, 0.002);
    EXPECT_GT(step, 0.0) << what;  // never NaN
    // Each instant's questions together take milliseconds; a second is far.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1)) << what;
}

TEST(ScheduleBounds, ByTheClockEverySearchEndsWithinAFixedNumberOfSteps) {
    const ScheduleSettings s = ByClockAcrossMidnight();
    for (const long offset : {0L, 3600L, -43200L, LONG_MAX, LONG_MIN}) {
        for (const double instant : kInstants) {
            CountingOffset counting;
            counting.offset = offset;
            const std::string what = "offset " + std::to_string(offset) + " at " + std::to_string(instant);
            ExpectWithinBounds(s, counting.Function(), instant, what);
            // Two days of minutes, each change bisected, a few times over.
            EXPECT_LT(counting.calls, 40000) << what;
        }
    }
}

TEST(ScheduleBounds, ByTheSunEverySearchEndsPromptly) {
    const UtcOffsetFunction utc = [](double) { return 0L; };
    const struct {
        const char* what;
        ScheduleSettings settings;
    } cases[] = {
        {"Berlin", BySun(52.52, 13.40)},
        {"near the pole", BySun(89.0, 0.0)},
        {"Quito", BySun(-0.18, -78.47)},
    };
    for (const auto& c : cases) {
        for (const double instant : kInstants) {
            ExpectWithinBounds(c.settings, utc, instant, std::string(c.what) + " at " + std::to_string(instant));
        }
    }
}

TEST(ScheduleBounds, TheLastInstantHoldsStill) {
    const ScheduleSettings s = ByClockAcrossMidnight();
    const UtcOffsetFunction utc = [](double) { return 0L; };
    // 23:50 on the last day: in the dusk, moving; the dusk would end after the last instant.
    EXPECT_EQ(ScheduleAt(s, utc, kLast - 600.0).period, SchedulePeriod::kDusk);
    EXPECT_TRUE(std::isfinite(SecondsUntilStep(s, utc, kLast - 600.0, 2.0, 0.002)));
    EXPECT_TRUE(NextChanges(s, utc, kLast - 600.0, 2).empty());
    // From the last instant on nothing moves: the loop waits for no step.
    EXPECT_TRUE(std::isinf(SecondsUntilStep(s, utc, kLast, 2.0, 0.002)));
    EXPECT_TRUE(std::isinf(SecondsUntilStep(s, utc, 1e300, 2.0, 0.002)));
    // The day before: dusk, night, dawn and day as on any other.
    const std::vector<ScheduleChange> next = NextChanges(s, utc, kLast - 86400.0, 2);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(FormatInstant(next[0].time), "9999-12-31T00:30:00Z");
    EXPECT_EQ(next[0].period, SchedulePeriod::kNight);
    EXPECT_EQ(FormatInstant(next[1].time), "9999-12-31T06:00:00Z");
}

TEST(ScheduleBounds, SettingsTheSunCannotBePlacedWithKeepTheDay) {
    // A latitude or elevations that are no numbers, and equal elevations.
    ScheduleSettings noLatitude = BySun(kNaN, 13.4);
    ScheduleSettings noElevations = BySun(52.52, 13.4);
    noElevations.highElevation = kNaN;
    ScheduleSettings equal = BySun(52.52, 13.4);
    equal.highElevation = equal.lowElevation = -3.0;
    const UtcOffsetFunction utc = [](double) { return 0L; };
    for (const ScheduleSettings* s : {&noLatitude, &noElevations, &equal}) {
        for (const double instant : {1798153200.0, 1798120800.0, kLast, kNaN}) {
            ExpectWithinBounds(*s, utc, instant, "at " + std::to_string(instant));
        }
    }
    EXPECT_EQ(ScheduleAt(noLatitude, utc, 1798153200.0).temperature, 6500.0);
}

}  // namespace
}  // namespace ambrel_tool
