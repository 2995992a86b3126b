// The values the commands take, one parser each, shared by every command line
// and by ambrel.conf so that one string gets one verdict and one message
// everywhere. Pure functions: a mistake throws UsageError with one line,
// which run turns into FILE:LINE for a value from its configuration file.
//
// Every value: blanks (spaces, tabs) around it, and around the ':', '-' or '='
// of a pair, are no part of it (the configuration file trims its values, so
// the command line does the same). A number is decimal, as a person writes it:
// an optional sign, digits with an optional point, an optional exponent
// ("3400", "+3400", ".5", "3.4e3"); no hex, no "nan" or "inf", nothing after it.
// A message quotes the value without its blanks.
#pragma once

#include <string>

#include "cli/command_line.h"
#include "schedule/schedule.h"

namespace ambrel_tool {

// A colour temperature, "3400" or "3400K", in 1667..25000 K; what names it in
// messages ("temperature", "night temperature").
double ParseTemperature(const std::string& text, const std::string& what = "temperature");
// The same, rounded to the nearest kelvin, as set takes it.
int ParseKelvin(const std::string& text);

// A ramp scale in 0.1..1.
double ParseBrightness(const std::string& text, const std::string& what = "brightness");

struct DayNight {
    double day = 0.0;
    double night = 0.0;
};

// The word for an output's own calibration (what reset puts back) in place
// of a kelvin: run's DAY:NIGHT takes it for either half; set's KELVIN does not.
inline constexpr char kCalibrationWord[] = "calibration";

struct TemperaturePair {
    double day = 0.0;  // kelvin; not used where dayCalibration
    double night = 0.0;
    bool dayCalibration = false;
    bool nightCalibration = false;
};

// "DAY:NIGHT", each a temperature or the word calibration.
TemperaturePair ParseTemperatures(const std::string& text);
// "DAY:NIGHT", each a brightness, or one brightness for both.
DayNight ParseBrightnesses(const std::string& text);

struct Location {
    double latitude = 0.0;   // -90..90, north positive
    double longitude = 0.0;  // -180..180, east positive
};

// "LAT:LON" in degrees.
Location ParseLocation(const std::string& text);

struct Elevations {
    double high = 0.0;  // day at or above
    double low = 0.0;   // night at or below
};

// "HIGH:LOW" degrees of solar elevation, each in -90..90, HIGH above LOW.
Elevations ParseElevations(const std::string& text);

// "HH:MM-HH:MM", 00:00 to 23:59 each, across midnight for at most 12 hours;
// what is "dusk" or "dawn".
ClockWindow ParseClockWindow(const std::string& text, const std::string& what);

// A fade in seconds, 0..60.
inline constexpr double kLongestFade = 60.0;
double ParseFadeSeconds(const std::string& text);

// An ISO 8601 instant with a zone (ParseInstant's forms), in Unix seconds.
double ParseStartInstant(const std::string& text);

// A day in a tenth of a second: faster than that the schedule would pass
// through whole periods between two of the loop's steps.
inline constexpr double kFastestSpeed = 1e6;
// The schedule clock's speed, above 0 and at most kFastestSpeed.
double ParseSpeed(const std::string& text);

// An output's name: anything but empty (the X server chooses the names; a
// name holding '=' can be chosen, though --profile splits at the first '=').
std::string ParseOutputName(const std::string& text);

struct ProfileValue {
    std::string output;
    std::string path;
};

// "NAME=FILE", split at the first '=', neither part empty.
ProfileValue ParseProfileValue(const std::string& text);

}  // namespace ambrel_tool
