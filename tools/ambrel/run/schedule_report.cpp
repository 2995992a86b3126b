#include "run/schedule_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

double Rounded(double value, double scale) { return std::round(value * scale) / scale; }

}  // namespace

void PrintScheduleReport(const RunOptions& options, double instant) {
    const ScheduleSettings& s = options.schedule;
    const ScheduleState state = ScheduleAt(s, SystemUtcOffset, instant);
    const double progress = ScheduleProgress(s, SystemUtcOffset, state);
    const std::vector<ScheduleChange> next = NextChanges(s, SystemUtcOffset, instant, 2);
    const long kelvin = std::lround(state.temperature);
    const auto end = [](bool calibration, double temperature) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld K", std::lround(temperature));
        return calibration ? std::string("the outputs' own calibration") : std::string(text);
    };
    if (options.json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "run");
        out.String("time", FormatInstant(instant));
        out.Number("elevation", Rounded(state.elevation, 1e4));  // NaN by the clock: null
        out.String("period", PeriodName(state.period));
        out.Number("progress", Rounded(progress, 1e4));
        if (state.showsCalibration) {
            out.Null("temperature");
        } else {
            out.Integer("temperature", kelvin);
        }
        out.Bool("calibration", state.showsCalibration);
        out.Number("calibrationShare", Rounded(state.calibrationShare, 1e4));
        out.Number("brightness", Rounded(state.brightness, 1e4));
        out.BeginArray("next");
        for (const ScheduleChange& change : next) {
            out.BeginObject();
            out.String("period", PeriodName(change.period));
            out.String("time", FormatInstant(change.time));
            out.EndObject();
        }
        out.EndArray();
        out.BeginObject("schedule");
        out.String("by", s.bySun ? "sun" : "clock");
        if (s.bySun) {
            out.Number("latitude", s.latitude);
            out.Number("longitude", s.longitude);
            out.Number("highElevation", s.highElevation);
            out.Number("lowElevation", s.lowElevation);
        }
        // null: the outputs' own calibration.
        if (s.dayCalibration) {
            out.Null("dayTemperature");
        } else {
            out.Number("dayTemperature", s.dayTemperature);
        }
        if (s.nightCalibration) {
            out.Null("nightTemperature");
        } else {
            out.Number("nightTemperature", s.nightTemperature);
        }
        out.EndObject();
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return;
    }
    std::printf("time: %s\n", FormatInstant(instant).c_str());
    if (s.bySun) {
        std::printf("schedule: by the Sun at %.4f %s, %.4f %s (day at or above %g degrees, night at or below %g)\n",
                    std::fabs(s.latitude), s.latitude < 0 ? "S" : "N", std::fabs(s.longitude),
                    s.longitude < 0 ? "W" : "E", s.highElevation, s.lowElevation);
        std::printf("elevation: %.2f degrees\n", state.elevation);
    } else {
        std::printf("schedule: by the clock (local time)\n");
    }
    if (std::isnan(progress)) {
        std::printf("period: %s, with no end within a year\n", PeriodName(state.period));
    } else {
        std::printf("period: %s, %.0f%% through\n", PeriodName(state.period), 100.0 * progress);
    }
    std::printf("day: %s\nnight: %s\n", end(s.dayCalibration, s.dayTemperature).c_str(),
                end(s.nightCalibration, s.nightTemperature).c_str());
    if (state.showsCalibration) {
        std::printf("temperature: the outputs' own calibration\n");
    } else if (state.calibrationShare > 0.0) {
        std::printf("temperature: %ld K, the outputs' own calibration mixed in by %.0f%%\n", kelvin,
                    100.0 * state.calibrationShare);
    } else {
        std::printf("temperature: %ld K\n", kelvin);
    }
    std::printf("brightness: %g\n", Rounded(state.brightness, 1e3));
    std::string changes;
    for (const ScheduleChange& change : next) {
        if (!changes.empty()) changes += ", ";
        changes += std::string(PeriodName(change.period)) + " at " + FormatInstant(change.time);
    }
    std::printf("next: %s\n", changes.empty() ? "no change within a year" : changes.c_str());
}

}  // namespace ambrel_tool
