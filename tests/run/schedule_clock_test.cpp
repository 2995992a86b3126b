// The schedule's clock and the ISO 8601 instants of --at.
#include <gtest/gtest.h>

#include "schedule/schedule_clock.h"

#include <cstdlib>
#include <ctime>

namespace ambrel_tool {
namespace {

// The offset an ISO 8601 text ends in, in seconds ("Z": 0).
long ParseOffsetOf(const std::string& text) {
    if (text.back() == 'Z') return 0;
    const std::string zone = text.substr(text.size() - 6);
    const long sign = zone[0] == '-' ? -1 : 1;
    return sign * (std::stol(zone.substr(1, 2)) * 3600 + std::stol(zone.substr(4, 2)) * 60);
}

TEST(ScheduleClock, InstantsWithAZone) {
    const struct {
        const char* text;
        double unixSeconds;  // worked out with `date -u -d ... +%s`
    } cases[] = {
        {"2026-12-24T23:00:00Z", 1798153200},
        {"2026-12-24T23:00Z", 1798153200},
        {"2026-12-25T00:00:00+01:00", 1798153200},
        {"2026-12-24T17:30:00-0530", 1798153200},
        {"2026-12-25T01:00+02", 1798153200},
        {"2026-12-24t23:00:00.25z", 1798153200.25},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T12:00:00Z", 1709208000},
        {"2000-03-01T00:00:00Z", 951868800},
    };
    for (const auto& c : cases) {
        double seconds = -1.0;
        std::string why;
        EXPECT_TRUE(ParseInstant(c.text, &seconds, &why)) << c.text << ": " << why;
        EXPECT_DOUBLE_EQ(seconds, c.unixSeconds) << c.text;
    }
    const auto utc = [](double) { return 0L; };
    EXPECT_EQ(FormatInstant(1798153200.4, utc), "2026-12-24T23:00:00Z");
    EXPECT_EQ(FormatInstant(1709208000, utc), "2024-02-29T12:00:00Z");
    EXPECT_EQ(FormatInstant(-1, utc), "1969-12-31T23:59:59Z");
}

// Local time with its offset, the instant unchanged: each text reads back as
// the instant it was made from.
TEST(ScheduleClock, InstantsInLocalTimeWithTheirOffset) {
    const struct {
        double unixSeconds;
        long offset;
        const char* text;
    } cases[] = {
        {1798153200, 3600, "2026-12-25T00:00:00+01:00"},
        {1798153200, -5 * 3600, "2026-12-24T18:00:00-05:00"},
        {1798153200, 5 * 3600 + 1800, "2026-12-25T04:30:00+05:30"},
        {1798153200, -(9 * 3600 + 1800), "2026-12-24T13:30:00-09:30"},
        {1798153200, 0, "2026-12-24T23:00:00Z"},
        // Across a new year, and a leap day.
        {1798761600, 3600, "2027-01-01T01:00:00+01:00"},
        {1709251199, -3600, "2024-02-29T22:59:59-01:00"},
        // Not whole minutes (the local mean times of the 19th century), or a
        // local date past the years the schedule covers: no offset ParseInstant
        // reads back, so UTC.
        {-3786825600, 3208, "1850-01-01T00:00:00Z"},
        {253402300799, 3600, "9999-12-31T23:59:59Z"},
        {253402300799, -3600, "9999-12-31T22:59:59-01:00"},
    };
    for (const auto& c : cases) {
        const std::string text = FormatInstant(c.unixSeconds, [&c](double) { return c.offset; });
        EXPECT_EQ(text, c.text) << c.offset;
        double back = 0.0;
        std::string why;
        EXPECT_TRUE(ParseInstant(text, &back, &why)) << text << ": " << why;
        EXPECT_EQ(back, c.unixSeconds) << text;
    }
    // The offset at the instant shown, not at some other: a change of summer
    // time an hour later does not move it.
    const auto summerFrom = [](double t) { return t >= 1806195600.0 ? 7200L : 3600L; };
    EXPECT_EQ(FormatInstant(1806195599, summerFrom), "2027-03-28T01:59:59+01:00");
    EXPECT_EQ(FormatInstant(1806195600, summerFrom), "2027-03-28T03:00:00+02:00");
}

// Without an offset, the system's time zone: what the run loop's lines show.
TEST(ScheduleClock, TheSystemsTimeZoneByDefault) {
    const char* was = std::getenv("TZ");
    const std::string saved = was != nullptr ? was : "";
    const struct {
        const char* zone;
        double unixSeconds;
        const char* text;  // worked out with `TZ=... date -d @SECONDS`
    } cases[] = {
        {"Europe/Berlin", 1806195599, "2027-03-28T01:59:59+01:00"},
        {"Europe/Berlin", 1806195600, "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", 1824944399, "2027-10-31T02:59:59+02:00"},
        {"Europe/Berlin", 1824944400, "2027-10-31T02:00:00+01:00"},
        {"America/New_York", 1805007599, "2027-03-14T01:59:59-05:00"},
        {"America/New_York", 1805007600, "2027-03-14T03:00:00-04:00"},
        {"UTC", 1805007600, "2027-03-14T07:00:00Z"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(SystemUtcOffset(c.unixSeconds), ParseOffsetOf(c.text)) << c.zone;
        EXPECT_EQ(FormatInstant(c.unixSeconds), c.text) << c.zone;
    }
    if (was != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(ScheduleClock, InstantsRefused) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"2026-12-24T23:00:00", "has no zone"},
        {"2026-12-24", "has no time"},
        {"2026-12-24 23:00Z", "has no time"},
        {"2026-12-24T23:00:00+25:00", "zone that is not"},
        {"2026-12-24T23:00:00+01:", "zone that is not"},
        {"2026-12-24T23:00:00ZZ", "more after its zone"},
        {"2026-13-01T00:00Z", "not a date and time of the calendar"},
        {"2025-02-29T00:00Z", "not a date and time of the calendar"},
        {"2026-12-24T24:00Z", "not a date and time of the calendar"},
        {"1200-01-01T00:00Z", "before the Gregorian calendar"},
        {"tomorrow", "is not YYYY-MM-DD"},
        {"", "is not YYYY-MM-DD"},
    };
    for (const auto& c : cases) {
        double seconds = 0.0;
        std::string why;
        EXPECT_FALSE(ParseInstant(c.text, &seconds, &why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
}

TEST(ScheduleClock, FollowsTheWallClockOrRunsFromItsStartAtItsSpeed) {
    const ScheduleClock wall = MakeScheduleClock(false, 0.0, 1.0, 1000.0, 5.0);
    // The wall clock jumped (suspend, a clock set): the schedule follows it.
    EXPECT_EQ(ScheduleTime(wall, 90000.0, 6.0), 90000.0);
    const ScheduleClock fast = MakeScheduleClock(true, 1798153200.0, 60.0, 1000.0, 5.0);
    EXPECT_EQ(ScheduleTime(fast, 1000.0, 5.0), 1798153200.0);
    EXPECT_EQ(ScheduleTime(fast, 99999.0, 15.0), 1798153200.0 + 600.0);
    const ScheduleClock fastFromNow = MakeScheduleClock(false, 0.0, 2.0, 1000.0, 5.0);
    EXPECT_EQ(ScheduleTime(fastFromNow, 1000.0, 7.0), 1004.0);
}

}  // namespace
}  // namespace ambrel_tool
