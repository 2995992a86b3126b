#include "schedule/solar_position.h"

#include <cmath>

namespace ambrel_tool {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSecondsPerDay = 86400.0;
// 1970-01-01T00:00:00Z.
constexpr double kUnixEpochJulianDay = 2440587.5;
// J2000.0.
constexpr double kJ2000 = 2451545.0;

double Radians(double degrees) { return degrees * (kPi / 180.0); }
double Degrees(double radians) { return radians * (180.0 / kPi); }

double Wrap360(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// Into [-180, 180).
double Wrap180(double degrees) { return Wrap360(degrees + 180.0) - 180.0; }

// The hour angle of the Sun at a longitude, degrees in [-180, 180): 0 at transit.
double HourAngle(double unixSeconds, double longitude) {
    const double julianDay = JulianDayOfUnixTime(unixSeconds);
    double daySeconds = std::fmod(unixSeconds, kSecondsPerDay);
    if (daySeconds < 0.0) daySeconds += kSecondsPerDay;
    const double dayMinutes = daySeconds / 60.0;
    const double trueSolarMinutes = dayMinutes + SunPlaceAt(julianDay).equationOfTime + 4.0 * longitude;
    return Wrap180(trueSolarMinutes / 4.0 - 180.0);
}

}  // namespace

double JulianDayOfUnixTime(double unixSeconds) { return unixSeconds / kSecondsPerDay + kUnixEpochJulianDay; }

SunPlace SunPlaceAt(double julianDay) {
    const double t = (julianDay - kJ2000) / 36525.0;  // Julian centuries
    const double meanLongitude = Wrap360(280.46646 + t * (36000.76983 + t * 0.0003032));
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = Radians(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2.0 * m) * (0.019993 - 0.000101 * t) + std::sin(3.0 * m) * 0.000289;
    const double trueLongitude = meanLongitude + centre;
    // Nutation and aberration, through the longitude of the Moon's ascending node.
    const double omega = Radians(125.04 - 1934.136 * t);
    const double apparentLongitude = trueLongitude - 0.00569 - 0.00478 * std::sin(omega);
    const double meanObliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = meanObliquity + 0.00256 * std::cos(omega);

    const double lambda = Radians(apparentLongitude);
    const double epsilon = Radians(obliquity);
    SunPlace place;
    place.rightAscension = Wrap360(Degrees(std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda))));
    place.declination = Degrees(std::asin(std::sin(epsilon) * std::sin(lambda)));

    const double y = std::tan(epsilon / 2.0) * std::tan(epsilon / 2.0);
    const double l0 = Radians(meanLongitude);
    const double e = eccentricity;
    place.equationOfTime =
        4.0 * Degrees(y * std::sin(2.0 * l0) - 2.0 * e * std::sin(m) +
                      4.0 * e * y * std::sin(m) * std::cos(2.0 * l0) - 0.5 * y * y * std::sin(4.0 * l0) -
                      1.25 * e * e * std::sin(2.0 * m));
    return place;
}

double SolarElevation(double unixSeconds, double latitude, double longitude) {
    const SunPlace place = SunPlaceAt(JulianDayOfUnixTime(unixSeconds));
    const double phi = Radians(latitude);
    const double delta = Radians(place.declination);
    const double h = Radians(HourAngle(unixSeconds, longitude));
    double cosZenith = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
    // Rounding can take it a hair past 1 at the poles and the subsolar point.
    if (cosZenith > 1.0) cosZenith = 1.0;
    if (cosZenith < -1.0) cosZenith = -1.0;
    return 90.0 - Degrees(std::acos(cosZenith));
}

double SolarTransit(double aroundUnixSeconds, double longitude) {
    // The hour angle runs 360 degrees a day, give or take the equation of
    // time's drift (seconds a day); two corrections settle it well below a second.
    double transit = aroundUnixSeconds;
    for (int i = 0; i < 3; ++i) {
        transit -= HourAngle(transit, longitude) / 360.0 * kSecondsPerDay;
    }
    return transit;
}

}  // namespace ambrel_tool
