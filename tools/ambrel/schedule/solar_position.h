// Where the Sun stands: NOAA's solar calculator equations (Meeus's low
// accuracy method, Astronomical Algorithms chapter 25), geometric, without
// refraction. No I/O.
#pragma once

namespace ambrel_tool {

// The Sun's apparent place for a Julian day (in the time scale of the
// caller: the equations cannot tell UT from TD, a minute apart at most).
struct SunPlace {
    double declination = 0.0;       // degrees
    double rightAscension = 0.0;    // degrees, 0 to 360
    double equationOfTime = 0.0;    // minutes, apparent minus mean solar time
};

SunPlace SunPlaceAt(double julianDay);

// Julian day of a Unix time (seconds since 1970-01-01T00:00:00Z).
double JulianDayOfUnixTime(double unixSeconds);

// The Sun's geometric elevation above the horizon, in degrees, seen from
// latitude and longitude (degrees, north and east positive) at a Unix time.
double SolarElevation(double unixSeconds, double latitude, double longitude);

// The Unix time of the Sun's transit (local apparent noon) nearest to
// aroundUnixSeconds at that longitude.
double SolarTransit(double aroundUnixSeconds, double longitude);

}  // namespace ambrel_tool
