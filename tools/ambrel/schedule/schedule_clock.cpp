#include "schedule/schedule_clock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace ambrel_tool {
namespace {

constexpr long long kSecondsPerDay = 86400;

bool IsLeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(long long year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
    // Years counted from March, so the leap day ends the year.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long days, long long* year, int* month, int* day) {
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    *month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// Reads exactly count digits at text[*at].
bool Digits(const std::string& text, size_t* at, int count, int* value) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (*at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[*at]))) return false;
        v = v * 10 + (text[*at] - '0');
        ++*at;
    }
    *value = v;
    return true;
}

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

}  // namespace

ScheduleClock MakeScheduleClock(bool hasStart, double startInstant, double speed, double wallNow,
                                double monotonicNow) {
    ScheduleClock clock;
    clock.followsWallClock = !hasStart && speed == 1.0;
    clock.startInstant = ClampInstant(hasStart ? startInstant : wallNow);
    clock.startMonotonic = monotonicNow;
    clock.speed = speed;
    return clock;
}

double ScheduleTime(const ScheduleClock& clock, double wallNow, double monotonicNow) {
    // The real schedule follows the wall clock through suspend and clock changes.
    if (clock.followsWallClock) return ClampInstant(wallNow);
    // Past the last instant covered the clock holds there (and before the
    // first, at the first): the schedule it drives stands still.
    return ClampInstant(clock.startInstant + (monotonicNow - clock.startMonotonic) * clock.speed);
}

bool ParseInstant(const std::string& text, double* unixSeconds, std::string* why) {
    const std::string shape = "YYYY-MM-DDTHH:MM[:SS] with a zone (Z or +HH:MM)";
    size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, &at, 4, &year) || at >= text.size() || text[at++] != '-' || !Digits(text, &at, 2, &month) ||
        at >= text.size() || text[at++] != '-' || !Digits(text, &at, 2, &day)) {
        return Fail(why, "is not " + shape);
    }
    if (at >= text.size() || (text[at] != 'T' && text[at] != 't')) return Fail(why, "has no time (" + shape + ")");
    ++at;
    if (!Digits(text, &at, 2, &hour) || at >= text.size() || text[at++] != ':' || !Digits(text, &at, 2, &minute)) {
        return Fail(why, "is not " + shape);
    }
    double fraction = 0.0;
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (!Digits(text, &at, 2, &second)) return Fail(why, "is not " + shape);
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            ++at;
            double scale = 0.1;
            const size_t first = at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - first < 9) {
                fraction += (text[at] - '0') * scale;
                scale /= 10.0;
                ++at;
            }
            if (at == first) return Fail(why, "is not " + shape);
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return Fail(why, "is not a date and time of the calendar");
    }
    if (year < 1583) return Fail(why, "lies before the Gregorian calendar");
    long offsetSeconds = 0;
    if (at >= text.size()) return Fail(why, "has no zone (add Z or an offset such as +01:00)");
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        const long sign = text[at] == '-' ? -1 : 1;
        ++at;
        int offsetHours = 0, offsetMinutes = 0;
        if (!Digits(text, &at, 2, &offsetHours)) return Fail(why, "has a zone that is not +HH:MM");
        const bool colon = at < text.size() && text[at] == ':';
        if (colon) ++at;
        if ((colon || at < text.size()) && !Digits(text, &at, 2, &offsetMinutes)) {
            return Fail(why, "has a zone that is not +HH:MM");
        }
        if (offsetHours > 23 || offsetMinutes > 59) return Fail(why, "has a zone that is not +HH:MM");
        offsetSeconds = sign * (offsetHours * 3600L + offsetMinutes * 60L);
    } else {
        return Fail(why, "has no zone (add Z or an offset such as +01:00)");
    }
    if (at != text.size()) return Fail(why, "has more after its zone");
    const long long seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL + minute * 60LL +
                              second - offsetSeconds;
    const double instant = static_cast<double>(seconds) + fraction;
    // A zone can take the first or last day of the years past their end.
    if (instant < kEarliestInstant || instant > kLatestInstant) {
        return Fail(why, "lies outside 1583-01-01T00:00:00Z to 9999-12-31T23:59:59Z");
    }
    *unixSeconds = instant;
    return true;
}

long SystemUtcOffset(double unixSeconds) {
    const time_t seconds = static_cast<time_t>(std::floor(ClampInstant(unixSeconds)));
    struct tm local {};
#if defined(_WIN32)
    // No tm_gmtoff there: the local fields read back as UTC give the offset.
    if (localtime_s(&local, &seconds) != 0) return 0;
    const time_t asUtc = _mkgmtime(&local);
    return asUtc == static_cast<time_t>(-1) ? 0 : static_cast<long>(asUtc - seconds);
#else
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return local.tm_gmtoff;
#endif
}

std::string FormatInstant(double unixSeconds, const UtcOffsetFunction& utcOffset) {
    const long long instant = static_cast<long long>(std::floor(ClampInstant(unixSeconds) + 0.5));
    // The offset of the second shown, checked before use: a zone's rules are
    // outside input.
    long long offset = utcOffset ? static_cast<long long>(utcOffset(static_cast<double>(instant))) : 0;
    if (offset % 60 != 0 || offset <= -kSecondsPerDay || offset >= kSecondsPerDay) offset = 0;
    const long long local = instant + offset;
    if (offset != 0 && (local < static_cast<long long>(kEarliestInstant) ||
                        local > static_cast<long long>(kLatestInstant))) {
        offset = 0;
    }
    const long long whole = instant + offset;
    long long days = whole / kSecondsPerDay;
    long long rest = whole % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    long long year = 0;
    int month = 0, day = 0;
    CivilFromDays(days, &year, &month, &day);
    char zone[8] = "Z";
    if (offset != 0) {
        const long long minutes = (offset < 0 ? -offset : offset) / 60;
        std::snprintf(zone, sizeof zone, "%c%02lld:%02lld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld%s", year, month, day, rest / 3600,
                  rest / 60 % 60, rest % 60, zone);
    return text;
}

}  // namespace ambrel_tool
