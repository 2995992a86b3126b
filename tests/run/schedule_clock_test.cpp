// The schedule's clock and the ISO 8601 instants of --at.
#include <gtest/gtest.h>

#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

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
    EXPECT_EQ(FormatInstant(1798153200.4), "2026-12-24T23:00:00Z");
    EXPECT_EQ(FormatInstant(1709208000), "2024-02-29T12:00:00Z");
    EXPECT_EQ(FormatInstant(-1), "1969-12-31T23:59:59Z");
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
