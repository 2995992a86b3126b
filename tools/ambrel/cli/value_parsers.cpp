#include "cli/value_parsers.h"

#include <cmath>
#include <cstdio>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/kelvin_white.h"
#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

// A window across midnight is at most this long; a longer one is a window
// written the wrong way round.
constexpr int kLongestWindow = 12 * 60;

std::string Quoted(const std::string& what, const std::string& text) { return what + " '" + text + "'"; }

// "A:B": exactly one separator, each side without its blanks (either may be
// empty, for the side's own parser to refuse).
void SplitPair(const std::string& text, char separator, const std::string& what, const char* shape,
               std::string* first, std::string* second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) {
        throw UsageError(Quoted(what, text) + " is not " + shape);
    }
    *first = TrimBlanks(text.substr(0, at));
    *second = TrimBlanks(text.substr(at + 1));
}

double Within(const std::string& text, const char* what, double lowest, double highest, const char* range) {
    const double value = ParseNumber(text, what);
    if (!(value >= lowest && value <= highest)) {
        throw UsageError(Quoted(what, TrimBlanks(text)) + " lies outside " + range);
    }
    return value;
}

// "HH:MM" (or "H:MM") as minutes after midnight.
int ClockTime(const std::string& text, const std::string& what) {
    const size_t colon = text.find(':');
    bool ok = colon != std::string::npos && (colon == 1 || colon == 2) && text.size() == colon + 3;
    for (size_t i = 0; ok && i < text.size(); ++i) ok = i == colon || (text[i] >= '0' && text[i] <= '9');
    const int hours = ok ? std::stoi(text.substr(0, colon)) : 0;
    const int minutes = ok ? std::stoi(text.substr(colon + 1)) : 0;
    if (!ok || hours > 23 || minutes > 59) {
        throw UsageError(Quoted(what, text) + " is not a time HH:MM from 00:00 to 23:59");
    }
    return hours * 60 + minutes;
}

// A temperature; otherwise names what else the place takes besides a number
// (" or calibration" for a half of run's pair).
double TemperatureOf(const std::string& text, const std::string& what, const std::string& otherwise) {
    const std::string shown = TrimBlanks(text);
    std::string number = shown;
    if (!number.empty() && (number.back() == 'K' || number.back() == 'k')) number.pop_back();
    if (!IsDecimal(number)) {
        throw UsageError(Quoted(what, shown) + " is not a number of kelvin (1667 to 25000 K)" + otherwise);
    }
    const double value = std::strtod(number.c_str(), nullptr);
    if (!(value >= ambrel::kKelvinWhiteLowest && value <= ambrel::kKelvinWhiteHighest)) {
        throw UsageError(Quoted(what, shown) + " lies outside 1667 to 25000 K");
    }
    return value;
}

}  // namespace

double ParseTemperature(const std::string& text, const std::string& what) { return TemperatureOf(text, what, ""); }

int ParseKelvin(const std::string& text) { return static_cast<int>(std::lround(ParseTemperature(text))); }

double ParseBrightness(const std::string& text, const std::string& what) {
    return Within(text, what.c_str(), ambrel::kLowestBrightness, 1.0, "0.1 to 1");
}

TemperaturePair ParseTemperatures(const std::string& text) {
    std::string day, night;
    SplitPair(TrimBlanks(text), ':', "temperatures", "DAY:NIGHT", &day, &night);
    TemperaturePair pair;
    pair.dayCalibration = day == kCalibrationWord;
    pair.nightCalibration = night == kCalibrationWord;
    const std::string otherwise = std::string(" or ") + kCalibrationWord;
    if (!pair.dayCalibration) pair.day = TemperatureOf(day, "day temperature", otherwise);
    if (!pair.nightCalibration) pair.night = TemperatureOf(night, "night temperature", otherwise);
    return pair;
}

DayNight ParseBrightnesses(const std::string& text) {
    const std::string shown = TrimBlanks(text);
    if (shown.find(':') == std::string::npos) {
        const double both = ParseBrightness(shown);
        return {both, both};
    }
    std::string day, night;
    SplitPair(shown, ':', "brightness", "DAY:NIGHT", &day, &night);
    return {ParseBrightness(day, "day brightness"), ParseBrightness(night, "night brightness")};
}

Location ParseLocation(const std::string& text) {
    std::string lat, lon;
    SplitPair(TrimBlanks(text), ':', "location", "LAT:LON", &lat, &lon);
    return {Within(lat, "latitude", -90.0, 90.0, "-90 to 90 degrees"),
            Within(lon, "longitude", -180.0, 180.0, "-180 to 180 degrees")};
}

Elevations ParseElevations(const std::string& text) {
    const std::string shown = TrimBlanks(text);
    std::string high, low;
    SplitPair(shown, ':', "elevations", "HIGH:LOW", &high, &low);
    const Elevations e{Within(high, "elevation", -90.0, 90.0, "-90 to 90 degrees"),
                       Within(low, "elevation", -90.0, 90.0, "-90 to 90 degrees")};
    if (!(e.high > e.low)) throw UsageError(Quoted("elevations", shown) + ": HIGH (day) must lie above LOW (night)");
    return e;
}

ClockWindow ParseClockWindow(const std::string& text, const std::string& what) {
    const std::string shown = TrimBlanks(text);
    std::string from, to;
    SplitPair(shown, '-', what, "HH:MM-HH:MM", &from, &to);
    const ClockWindow window{ClockTime(from, what + " start"), ClockTime(to, what + " end")};
    const int length = WindowLength(window);
    if (length == 0) throw UsageError(Quoted(what, shown) + " ends when it starts");
    if (length > kLongestWindow) {
        throw UsageError(Quoted(what, shown) + " ends before it starts (a window across midnight is at most 12 hours)");
    }
    return window;
}

double ParseFadeSeconds(const std::string& text) {
    return Within(text, "fade", 0.0, kLongestFade, "0 to 60 seconds");
}

double ParseStartInstant(const std::string& text) {
    const std::string shown = TrimBlanks(text);
    double instant = 0.0;
    std::string why;
    if (!ParseInstant(shown, &instant, &why)) throw UsageError(Quoted("at", shown) + " " + why);
    return instant;
}

double ParseSpeed(const std::string& text) {
    const double speed = ParseNumber(text, "speed");
    const std::string shown = TrimBlanks(text);
    if (!(speed > 0.0)) throw UsageError(Quoted("speed", shown) + " is not positive");
    if (speed > kFastestSpeed) {
        char highest[32];
        std::snprintf(highest, sizeof highest, "%.0f", kFastestSpeed);
        throw UsageError(Quoted("speed", shown) + " lies above " + highest);
    }
    return speed;
}

std::string ParseOutputName(const std::string& text) {
    const std::string name = TrimBlanks(text);
    if (name.empty()) throw UsageError("an output needs a name");
    return name;
}

ProfileValue ParseProfileValue(const std::string& text) {
    const std::string shown = TrimBlanks(text);
    const size_t equals = shown.find('=');
    ProfileValue value;
    if (equals != std::string::npos) {
        value.output = TrimBlanks(shown.substr(0, equals));
        value.path = TrimBlanks(shown.substr(equals + 1));
    }
    if (value.output.empty() || value.path.empty()) {
        throw UsageError("--profile takes NAME=FILE (an output's name and a profile file), not '" + shown + "'");
    }
    return value;
}

}  // namespace ambrel_tool
