// The schedule by the Sun and by the clock: periods, temperatures, progress
// and the next changes at chosen instants.
#include <gtest/gtest.h>

#include <cmath>

#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"
#include "schedule/solar_position.h"

namespace ambrel_tool {
namespace {

double At(const char* instant) {
    double seconds = 0.0;
    std::string why;
    EXPECT_TRUE(ParseInstant(instant, &seconds, &why)) << instant << ": " << why;
    return seconds;
}

const UtcOffsetFunction kUtc = [](double) { return 0L; };
// Central European time with its summer time, as the rules have it since 1996.
const UtcOffsetFunction kBerlin = [](double t) {
    // Summer time 2026: 29 March 01:00Z to 25 October 01:00Z.
    return t >= 1774746000.0 && t < 1792890000.0 ? 7200L : 3600L;
};

ScheduleSettings ByClock(int duskStart, int duskEnd, int dawnStart, int dawnEnd) {
    ScheduleSettings s;
    s.bySun = false;
    s.dusk = {duskStart, duskEnd};
    s.dawn = {dawnStart, dawnEnd};
    s.dayTemperature = 6500.0;
    s.nightTemperature = 3500.0;
    s.dayBrightness = 1.0;
    s.nightBrightness = 0.7;
    return s;
}

ScheduleSettings BySun(double latitude, double longitude) {
    ScheduleSettings s;
    s.latitude = latitude;
    s.longitude = longitude;
    return s;
}

TEST(Schedule, ByTheClockIsLinearInTimeInsideEachWindow) {
    const ScheduleSettings s = ByClock(19 * 60, 20 * 60, 6 * 60 + 30, 7 * 60 + 30);
    const struct {
        const char* at;
        SchedulePeriod period;
        double temperature, brightness, progress;
    } cases[] = {
        {"2026-12-24T12:00:00+01:00", SchedulePeriod::kDay, 6500, 1.0, NAN},
        {"2026-12-24T19:00:00+01:00", SchedulePeriod::kDusk, 6500, 1.0, 0.0},
        {"2026-12-24T19:15:00+01:00", SchedulePeriod::kDusk, 5750, 0.925, 0.25},
        {"2026-12-24T19:59:00+01:00", SchedulePeriod::kDusk, 3550, 0.705, 59.0 / 60.0},
        {"2026-12-24T20:00:00+01:00", SchedulePeriod::kNight, 3500, 0.7, 0.0},
        {"2026-12-25T01:15:00+01:00", SchedulePeriod::kNight, 3500, 0.7, 0.5},
        {"2026-12-25T07:00:00+01:00", SchedulePeriod::kDawn, 5000, 0.85, 0.5},
        {"2026-12-25T07:30:00+01:00", SchedulePeriod::kDay, 6500, 1.0, 0.0},
        // Summer time: the same local clock, an hour earlier in UT.
        {"2026-07-01T19:30:00+02:00", SchedulePeriod::kDusk, 5000, 0.85, 0.5},
    };
    for (const auto& c : cases) {
        const ScheduleState state = ScheduleAt(s, kBerlin, At(c.at));
        EXPECT_EQ(state.period, c.period) << c.at;
        EXPECT_NEAR(state.temperature, c.temperature, 1e-6) << c.at;
        EXPECT_NEAR(state.brightness, c.brightness, 1e-9) << c.at;
        EXPECT_TRUE(std::isnan(state.elevation));
        if (!std::isnan(c.progress)) {
            EXPECT_NEAR(ScheduleProgress(s, kBerlin, state), c.progress, 1e-4) << c.at;
        }
    }
    // Noon: 4.5 h of the 11.5 h day from 07:30 to 19:00.
    EXPECT_NEAR(ScheduleProgress(s, kBerlin, ScheduleAt(s, kBerlin, At("2026-12-24T12:00:00+01:00"))), 4.5 / 11.5,
                1e-4);
}

TEST(Schedule, ByTheClockNamesTheNextTwoChanges) {
    const ScheduleSettings s = ByClock(19 * 60, 20 * 60, 6 * 60 + 30, 7 * 60 + 30);
    const std::vector<ScheduleChange> next = NextChanges(s, kBerlin, At("2026-12-24T19:30:00+01:00"), 2);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].period, SchedulePeriod::kNight);
    EXPECT_NEAR(next[0].time, At("2026-12-24T20:00:00+01:00"), 0.05);
    EXPECT_EQ(next[1].period, SchedulePeriod::kDawn);
    EXPECT_NEAR(next[1].time, At("2026-12-25T06:30:00+01:00"), 0.05);
    // Over the change to winter time the local clock decides, not UT.
    const std::vector<ScheduleChange> autumn = NextChanges(s, kBerlin, At("2026-10-24T21:00:00+02:00"), 2);
    ASSERT_EQ(autumn.size(), 2u);
    EXPECT_NEAR(autumn[0].time, At("2026-10-25T06:30:00+01:00"), 0.05);
    EXPECT_NEAR(autumn[1].time, At("2026-10-25T07:30:00+01:00"), 0.05);
}

TEST(Schedule, AWindowAcrossMidnight) {
    // Dusk 23:30 to 00:30, dawn 05:00 to 05:10.
    const ScheduleSettings s = ByClock(23 * 60 + 30, 30, 5 * 60, 5 * 60 + 10);
    const struct {
        const char* at;
        SchedulePeriod period;
        double temperature;
    } cases[] = {
        {"2026-12-24T23:29:00Z", SchedulePeriod::kDay, 6500},
        {"2026-12-24T23:45:00Z", SchedulePeriod::kDusk, 5750},
        {"2026-12-25T00:00:00Z", SchedulePeriod::kDusk, 5000},
        {"2026-12-25T00:15:00Z", SchedulePeriod::kDusk, 4250},
        {"2026-12-25T00:30:00Z", SchedulePeriod::kNight, 3500},
        {"2026-12-25T05:05:00Z", SchedulePeriod::kDawn, 5000},
        {"2026-12-25T05:10:00Z", SchedulePeriod::kDay, 6500},
    };
    for (const auto& c : cases) {
        const ScheduleState state = ScheduleAt(s, kUtc, At(c.at));
        EXPECT_EQ(state.period, c.period) << c.at;
        EXPECT_NEAR(state.temperature, c.temperature, 1e-6) << c.at;
    }
    const std::vector<ScheduleChange> next = NextChanges(s, kUtc, At("2026-12-24T23:40:00Z"), 2);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_NEAR(next[0].time, At("2026-12-25T00:30:00Z"), 0.05);
    EXPECT_NEAR(next[1].time, At("2026-12-25T05:00:00Z"), 0.05);
}

TEST(Schedule, BySunDayNightAndLinearInElevationBetween) {
    ScheduleSettings s = BySun(52.52, 13.40);
    s.nightTemperature = 3500.0;
    s.nightBrightness = 0.8;
    const ScheduleState noon = ScheduleAt(s, kUtc, At("2026-12-24T11:06:00Z"));
    EXPECT_EQ(noon.period, SchedulePeriod::kDay);
    EXPECT_EQ(noon.temperature, 6500.0);
    const ScheduleState midnight = ScheduleAt(s, kUtc, At("2026-12-24T23:06:00Z"));
    EXPECT_EQ(midnight.period, SchedulePeriod::kNight);
    EXPECT_EQ(midnight.temperature, 3500.0);
    EXPECT_EQ(midnight.brightness, 0.8);

    // Through the evening: dusk between +3 and -6 degrees, the temperature
    // following the elevation and never rising.
    double previous = 1e9;
    bool sawDusk = false;
    for (double t = At("2026-12-24T13:30:00Z"); t < At("2026-12-24T16:30:00Z"); t += 60.0) {
        const ScheduleState state = ScheduleAt(s, kUtc, t);
        EXPECT_LE(state.temperature, previous);
        previous = state.temperature;
        if (state.period != SchedulePeriod::kDusk) continue;
        sawDusk = true;
        EXPECT_LT(state.elevation, 3.0);
        EXPECT_GT(state.elevation, -6.0);
        const double w = (state.elevation + 6.0) / 9.0;
        EXPECT_NEAR(state.temperature, 3500.0 + 3000.0 * w, 1e-6);
        EXPECT_NEAR(state.brightness, 0.8 + 0.2 * w, 1e-9);
        EXPECT_NEAR(ScheduleProgress(s, kUtc, state), 1.0 - w, 1e-9);
    }
    EXPECT_TRUE(sawDusk);
    // And in the morning dawn, rising.
    EXPECT_EQ(ScheduleAt(s, kUtc, At("2026-12-25T07:15:00Z")).period, SchedulePeriod::kDawn);
}

TEST(Schedule, BySunTheNextChangesLieAtTheElevations) {
    const ScheduleSettings s = BySun(52.52, 13.40);
    const std::vector<ScheduleChange> next = NextChanges(s, kUtc, At("2026-12-24T12:00:00Z"), 4);
    ASSERT_EQ(next.size(), 4u);
    const SchedulePeriod order[] = {SchedulePeriod::kDusk, SchedulePeriod::kNight, SchedulePeriod::kDawn,
                                    SchedulePeriod::kDay};
    const double level[] = {3.0, -6.0, -6.0, 3.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(next[i].period, order[i]) << i;
        // Within the search's precision (0.01 s: the Sun moves 0.0001 degrees in it).
        EXPECT_NEAR(SolarElevation(next[i].time, 52.52, 13.40), level[i], 1e-3) << i;
        if (i > 0) {
            EXPECT_GT(next[i].time, next[i - 1].time);
        }
    }
    EXPECT_LT(next[3].time - At("2026-12-24T12:00:00Z"), 86400.0);
}

TEST(Schedule, ThePolesMidnightSunAndPolarNight) {
    const struct {
        const char* what;
        double latitude;
        const char* at;
        SchedulePeriod period;
        SchedulePeriod nextPeriod;
        const char* nextAfter;   // the next change lies between these
        const char* nextBefore;
    } cases[] = {
        // At the North Pole the Sun stands at its declination all day: above
        // +3 degrees from April to September, below -6 from October to March.
        {"north pole, June", 90.0, "2026-06-21T00:00:00Z", SchedulePeriod::kDay, SchedulePeriod::kDusk,
         "2026-08-25T00:00:00Z", "2026-09-25T00:00:00Z"},
        {"north pole, December", 90.0, "2026-12-21T12:00:00Z", SchedulePeriod::kNight, SchedulePeriod::kDawn,
         "2027-02-25T00:00:00Z", "2027-03-15T00:00:00Z"},
        {"south pole, December", -90.0, "2026-12-21T00:00:00Z", SchedulePeriod::kDay, SchedulePeriod::kDusk,
         "2027-02-25T00:00:00Z", "2027-03-15T00:00:00Z"},
        // Svalbard: midnight sun at midnight in June, polar night at noon in December.
        {"Longyearbyen, June midnight", 78.22, "2026-06-21T22:00:00Z", SchedulePeriod::kDay, SchedulePeriod::kDusk,
         "2026-08-01T00:00:00Z", "2026-08-25T00:00:00Z"},
        {"Longyearbyen, December noon", 78.22, "2026-12-21T10:00:00Z", SchedulePeriod::kNight,
         SchedulePeriod::kDawn, "2027-01-15T00:00:00Z", "2027-02-10T00:00:00Z"},
    };
    for (const auto& c : cases) {
        const ScheduleSettings s = BySun(c.latitude, 15.6);
        const ScheduleState state = ScheduleAt(s, kUtc, At(c.at));
        EXPECT_EQ(state.period, c.period) << c.what;
        const std::vector<ScheduleChange> next = NextChanges(s, kUtc, At(c.at), 2);
        ASSERT_EQ(next.size(), 2u) << c.what;
        EXPECT_EQ(next[0].period, c.nextPeriod) << c.what << " " << FormatInstant(next[0].time);
        EXPECT_GT(next[0].time, At(c.nextAfter)) << c.what << " " << FormatInstant(next[0].time);
        EXPECT_LT(next[0].time, At(c.nextBefore)) << c.what << " " << FormatInstant(next[0].time);
        const double progress = ScheduleProgress(s, kUtc, state);
        EXPECT_GE(progress, 0.0) << c.what;
        EXPECT_LE(progress, 1.0) << c.what;
    }
}

TEST(Schedule, ASunThatNeverReachesTheElevationsHoldsStill) {
    ScheduleSettings s = BySun(89.0, 0.0);
    s.highElevation = 80.0;
    s.lowElevation = 70.0;
    const ScheduleState state = ScheduleAt(s, kUtc, At("2026-06-21T12:00:00Z"));
    EXPECT_EQ(state.period, SchedulePeriod::kNight);
    EXPECT_TRUE(NextChanges(s, kUtc, state.time, 2).empty());
    EXPECT_TRUE(std::isnan(ScheduleProgress(s, kUtc, state)));
}

TEST(Schedule, StepsComeAsOftenAsTheTemperatureMoves) {
    const ScheduleSettings s = ByClock(19 * 60, 20 * 60, 6 * 60 + 30, 7 * 60 + 30);
    // 3000 K in an hour: 2 K every 2.4 s.
    EXPECT_NEAR(SecondsUntilStep(s, kUtc, At("2026-12-24T19:30:00Z"), 2.0, 0.002), 2.4, 1e-6);
    EXPECT_TRUE(std::isinf(SecondsUntilStep(s, kUtc, At("2026-12-24T12:00:00Z"), 2.0, 0.002)));
    // Where only the brightness moves (0.3 an hour: 0.002 every 24 s),
    ScheduleSettings dimOnly = s;
    dimOnly.nightTemperature = dimOnly.dayTemperature;
    // Looked at again within ten seconds at most.
    EXPECT_NEAR(SecondsUntilStep(dimOnly, kUtc, At("2026-12-24T19:30:00Z"), 2.0, 0.002), 10.0, 1e-6);
}

// When summer time ends the clock repeats an hour: a window in it is passed
// once, the local clock holding through the repeat, and the night does not
// turn back to day for the hour. (On the night it begins the clock skips an
// hour, and a window in it with it.)
TEST(Schedule, ByTheClockTheRepeatedHourIsPassedOnce) {
    const ScheduleSettings inside = ByClock(2 * 60 + 15, 2 * 60 + 45, 6 * 60, 7 * 60);
    const ScheduleSettings across = ByClock(2 * 60 + 30, 3 * 60 + 30, 6 * 60, 7 * 60);
    const struct {
        const char* what;
        const ScheduleSettings& s;
        const char* at;
        SchedulePeriod period;
        double temperature;
    } cases[] = {
        {"inside", inside, "2026-10-25T02:30:00+02:00", SchedulePeriod::kDusk, 5000},
        {"inside", inside, "2026-10-25T02:50:00+02:00", SchedulePeriod::kNight, 3500},
        {"inside", inside, "2026-10-25T02:00:00+01:00", SchedulePeriod::kNight, 3500},
        {"inside", inside, "2026-10-25T02:20:00+01:00", SchedulePeriod::kNight, 3500},
        {"inside", inside, "2026-10-25T03:10:00+01:00", SchedulePeriod::kNight, 3500},
        // Half way at the repeat, held there for its hour, then on.
        {"across", across, "2026-10-25T02:45:00+02:00", SchedulePeriod::kDusk, 5750},
        {"across", across, "2026-10-25T02:10:00+01:00", SchedulePeriod::kDusk, 5000},
        {"across", across, "2026-10-25T02:50:00+01:00", SchedulePeriod::kDusk, 5000},
        {"across", across, "2026-10-25T03:15:00+01:00", SchedulePeriod::kDusk, 4250},
        // The night the clock skips 02:00 to 03:00: straight to night at 03:00.
        {"inside", inside, "2026-03-29T01:59:00+01:00", SchedulePeriod::kDay, 6500},
        {"inside", inside, "2026-03-29T03:00:00+02:00", SchedulePeriod::kNight, 3500},
    };
    for (const auto& c : cases) {
        const ScheduleState state = ScheduleAt(c.s, kBerlin, At(c.at));
        EXPECT_EQ(state.period, c.period) << c.what << " " << c.at;
        EXPECT_NEAR(state.temperature, c.temperature, 1.0) << c.what << " " << c.at;
    }
    const std::vector<ScheduleChange> next = NextChanges(inside, kBerlin, At("2026-10-25T02:20:00+02:00"), 3);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[0].period, SchedulePeriod::kNight);
    EXPECT_NEAR(next[0].time, At("2026-10-25T02:45:00+02:00"), 1.0);
    EXPECT_EQ(next[1].period, SchedulePeriod::kDawn);
    EXPECT_NEAR(next[1].time, At("2026-10-25T06:00:00+01:00"), 1.0);
    EXPECT_EQ(next[2].period, SchedulePeriod::kDay);
}

// A period at the output's own calibration: the state says so, and through a
// fade with one such end carries the kelvin of the other end and how much of
// the calibration's white is mixed in (1 at that end, 0 at the other).
TEST(Schedule, PeriodsAtTheCalibrationAndTheFadesToThem) {
    ScheduleSettings dayAtCalibration = ByClock(19 * 60, 20 * 60, 6 * 60, 7 * 60);
    dayAtCalibration.dayCalibration = true;
    dayAtCalibration.nightTemperature = 4500.0;
    ScheduleSettings nightAtCalibration = ByClock(19 * 60, 20 * 60, 6 * 60, 7 * 60);
    nightAtCalibration.nightCalibration = true;
    ScheduleSettings both = dayAtCalibration;
    both.nightCalibration = true;
    const ScheduleSettings kelvins = ByClock(19 * 60, 20 * 60, 6 * 60, 7 * 60);
    const struct {
        const char* what;
        const ScheduleSettings& s;
        const char* at;
        SchedulePeriod period;
        bool showsCalibration;
        double share, temperature, brightness;
    } cases[] = {
        {"calibration:4500", dayAtCalibration, "2026-12-24T12:00:00Z", SchedulePeriod::kDay, true, 1.0, 4500, 1.0},
        {"calibration:4500", dayAtCalibration, "2026-12-24T19:15:00Z", SchedulePeriod::kDusk, false, 0.75, 4500, 0.925},
        {"calibration:4500", dayAtCalibration, "2026-12-24T23:00:00Z", SchedulePeriod::kNight, false, 0.0, 4500, 0.7},
        {"calibration:4500", dayAtCalibration, "2026-12-25T06:12:00Z", SchedulePeriod::kDawn, false, 0.2, 4500, 0.76},
        {"6500:calibration", nightAtCalibration, "2026-12-24T12:00:00Z", SchedulePeriod::kDay, false, 0.0, 6500, 1.0},
        {"6500:calibration", nightAtCalibration, "2026-12-24T19:15:00Z", SchedulePeriod::kDusk, false, 0.25, 6500, 0.925},
        {"6500:calibration", nightAtCalibration, "2026-12-24T23:00:00Z", SchedulePeriod::kNight, true, 1.0, 6500, 0.7},
        {"calibration:calibration", both, "2026-12-24T19:30:00Z", SchedulePeriod::kDusk, true, 1.0, 6500, 0.85},
        {"6500:3500", kelvins, "2026-12-24T19:15:00Z", SchedulePeriod::kDusk, false, 0.0, 5750, 0.925},
        {"6500:3500", kelvins, "2026-12-24T12:00:00Z", SchedulePeriod::kDay, false, 0.0, 6500, 1.0},
    };
    for (const auto& c : cases) {
        const ScheduleState state = ScheduleAt(c.s, kUtc, At(c.at));
        EXPECT_EQ(state.period, c.period) << c.what << " " << c.at;
        EXPECT_EQ(state.showsCalibration, c.showsCalibration) << c.what << " " << c.at;
        EXPECT_NEAR(state.calibrationShare, c.share, 1e-9) << c.what << " " << c.at;
        EXPECT_NEAR(state.temperature, c.temperature, 1e-6) << c.what << " " << c.at;
        EXPECT_NEAR(state.brightness, c.brightness, 1e-9) << c.what << " " << c.at;
    }
    // A fade to the calibration moves though its kelvin stands still: steps
    // come as the share moves (a whole share in the hour).
    const double step = SecondsUntilStep(dayAtCalibration, kUtc, At("2026-12-24T19:30:00Z"), 2.0, 1.0);
    EXPECT_LT(step, 10.0);
    EXPECT_GT(step, 0.5);
    EXPECT_TRUE(std::isinf(SecondsUntilStep(dayAtCalibration, kUtc, At("2026-12-24T12:00:00Z"), 2.0, 0.002)));
    // By the Sun the share follows the elevation, as the temperature does.
    ScheduleSettings sun = BySun(52.52, 13.40);
    sun.dayCalibration = true;
    const ScheduleState dusk = ScheduleAt(sun, kUtc, At("2026-12-24T15:20:00Z"));
    ASSERT_EQ(dusk.period, SchedulePeriod::kDusk);
    EXPECT_NEAR(dusk.calibrationShare, (dusk.elevation + 6.0) / 9.0, 1e-9);
    EXPECT_EQ(dusk.temperature, sun.nightTemperature);
}

}  // namespace
}  // namespace ambrel_tool
