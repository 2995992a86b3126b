// The Sun's position against published reference values, and sunrise and
// sunset against a second, independent algorithm.
#include <gtest/gtest.h>

#include <cmath>

#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"
#include "schedule/solar_position.h"

namespace ambrel_tool {
namespace {

constexpr double kPi = 3.14159265358979323846;

double At(const char* instant) {
    double seconds = 0.0;
    std::string why;
    EXPECT_TRUE(ParseInstant(instant, &seconds, &why)) << instant << ": " << why;
    return seconds;
}

TEST(SolarPosition, MeeusExample25a) {
    // Meeus, Astronomical Algorithms (2nd ed.), example 25.a: 1992 October
    // 13.0 TD, apparent right ascension 13h13m31.4s, declination -7 47' 06".
    const SunPlace place = SunPlaceAt(2448908.5);
    const double rightAscension = (13.0 + 13.0 / 60.0 + 31.4 / 3600.0) * 15.0;
    const double declination = -(7.0 + 47.0 / 60.0 + 6.0 / 3600.0);
    // The book rounds to 0.1 s of time (0.0004 degrees) and to 1" (0.0003 degrees).
    EXPECT_NEAR(place.rightAscension, rightAscension, 0.0005);
    EXPECT_NEAR(place.declination, declination, 0.0005);
}

TEST(SolarPosition, NrelSpaExampleElevation) {
    // NREL's SPA report (Reda and Andreas, 2008), its example: 2003-10-17
    // 12:30:30 at -7 h, 39.742476 N, 105.1786 W; topocentric elevation
    // without refraction 39.872046 degrees. NOAA's equations reach it to
    // about 0.01-0.02 degrees (the parallax alone is 0.002).
    EXPECT_NEAR(SolarElevation(At("2003-10-17T12:30:30-07:00"), 39.742476, -105.1786), 39.872046, 0.02);
}

// Sunrise and sunset in UT hours by the "Almanac for Computers, 1990"
// (Nautical Almanac Office, USNO) algorithm: a simpler solar model, good to
// a minute or two at these latitudes, written out here from its steps.
double AlmanacEvent(int dayOfYear, double latitude, double longitude, bool rising, double zenith) {
    const auto sind = [](double d) { return std::sin(d * kPi / 180.0); };
    const auto cosd = [](double d) { return std::cos(d * kPi / 180.0); };
    const auto wrap = [](double d, double m) { return d - m * std::floor(d / m); };
    const double lngHour = longitude / 15.0;
    const double t = dayOfYear + ((rising ? 6.0 : 18.0) - lngHour) / 24.0;
    const double m = 0.9856 * t - 3.289;
    const double l = wrap(m + 1.916 * sind(m) + 0.020 * sind(2.0 * m) + 282.634, 360.0);
    double ra = wrap(std::atan(0.91764 * std::tan(l * kPi / 180.0)) * 180.0 / kPi, 360.0);
    ra += std::floor(l / 90.0) * 90.0 - std::floor(ra / 90.0) * 90.0;
    ra /= 15.0;
    const double sinDec = 0.39782 * sind(l);
    const double cosDec = std::cos(std::asin(sinDec));
    const double cosH = (cosd(zenith) - sinDec * sind(latitude)) / (cosDec * cosd(latitude));
    double h = std::acos(cosH) * 180.0 / kPi;
    if (rising) h = 360.0 - h;
    const double localMean = h / 15.0 + ra - 0.06571 * t - 6.622;
    return wrap(localMean - lngHour, 24.0);
}

TEST(SolarPosition, SunriseAndSunsetAgreeWithTheAlmanacAlgorithm) {
    const struct {
        const char* place;
        double latitude, longitude;
        const char* date;  // 00:00 UT of the day
        int dayOfYear;
    } cases[] = {
        {"Berlin, winter solstice", 52.52, 13.40, "2026-12-21T00:00:00Z", 355},
        {"Berlin, summer solstice", 52.52, 13.40, "2026-06-21T00:00:00Z", 172},
        {"Quito, equinox", -0.18, -78.47, "2026-03-20T00:00:00Z", 79},
        {"New York, autumn", 40.71, -74.01, "2026-10-15T00:00:00Z", 288},
        {"Sydney, winter", -33.87, 151.21, "2026-07-01T00:00:00Z", 182},
        {"Reykjavik, spring", 64.15, -21.94, "2026-04-10T00:00:00Z", 100},
        {"Cape Town, summer", -33.92, 18.42, "2026-01-15T00:00:00Z", 15},
        {"Honolulu, winter", 21.31, -157.86, "2026-02-01T00:00:00Z", 32},
    };
    // The almanac's official sunrise: the upper limb at the refracted horizon.
    constexpr double kZenith = 90.0 + 50.0 / 60.0;
    ScheduleSettings s;
    s.highElevation = 90.0 - kZenith;  // the changes to day and to dusk are sunrise and sunset
    s.lowElevation = -18.0;
    const UtcOffsetFunction utc = [](double) { return 0L; };
    for (const auto& c : cases) {
        s.latitude = c.latitude;
        s.longitude = c.longitude;
        // From local midnight (mean solar time), so the day's events follow.
        const double from = At(c.date) - c.longitude / 15.0 * 3600.0;
        double sunrise = NAN, sunset = NAN;
        for (const ScheduleChange& change : NextChanges(s, utc, from, 4)) {
            if (change.period == SchedulePeriod::kDay && std::isnan(sunrise)) sunrise = change.time;
            if (change.period == SchedulePeriod::kDusk && std::isnan(sunset)) sunset = change.time;
        }
        ASSERT_FALSE(std::isnan(sunrise) || std::isnan(sunset)) << c.place;
        for (const bool rising : {true, false}) {
            double expected = At(c.date) + AlmanacEvent(c.dayOfYear, c.latitude, c.longitude, rising, kZenith) * 3600.0;
            // The almanac gives a time of day; take the one in the day searched.
            while (expected < from) expected += 86400.0;
            while (expected >= from + 86400.0) expected -= 86400.0;
            const double got = rising ? sunrise : sunset;
            // Two minutes: the almanac's model is the coarser one.
            EXPECT_NEAR(got, expected, 120.0) << c.place << (rising ? " sunrise " : " sunset ") << FormatInstant(got)
                                              << " against " << FormatInstant(expected);
        }
    }
}

TEST(SolarPosition, TransitIsTheDaysHighestSun) {
    const double noon = SolarTransit(At("2026-12-24T11:00:00Z"), 13.40);
    // Berlin's apparent noon on 24 December: 12:00 mean time at 13.40 E is
    // 11:06:24 UT, less the equation of time (about +0.3 minutes).
    EXPECT_NEAR(noon, At("2026-12-24T11:06:24Z") - 0.3 * 60.0, 30.0);
    const double top = SolarElevation(noon, 52.52, 13.40);
    for (const double away : {-600.0, -60.0, 60.0, 600.0}) {
        EXPECT_LT(SolarElevation(noon + away, 52.52, 13.40), top);
    }
    // The winter solstice's noon Sun at Berlin: 90 - 52.52 - 23.43.
    EXPECT_NEAR(top, 90.0 - 52.52 - 23.43, 0.05);
}

}  // namespace
}  // namespace ambrel_tool
