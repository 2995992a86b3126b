#include "commands/windows/range_limit.h"

#include <cmath>

#include "platform/win32/icm_range.h"

namespace ambrel_tool {

RangeLimit CurrentRangeLimit() {
    ambrel_platform::GammaRangeSetting setting;
    std::string why;
    RangeLimit limit;
    if (!ambrel_platform::ReadGammaRangeSetting(&setting, &why)) return limit;
    limit.present = setting.present;
    limit.value = setting.value;
    limit.limited = !(setting.present && setting.value == ambrel_platform::kUnlimitedGammaRange);
    return limit;
}

RangeFit FitForLimit(const RangeLimit& limit, const ColorRamp& asked, const ColorRamp& calibration) {
    if (limit.limited) return FitRampToRange(asked, calibration);
    RangeFit fit;
    fit.ramp = asked;
    fit.askedExcursion = fit.excursion = RangeExcursion(asked);
    return fit;
}

std::string RangeFitLine(const std::string& asked, const std::vector<FittedMonitor>& fitted) {
    std::string got;
    for (const FittedMonitor& f : fitted) {
        if (!f.fit.fitted) continue;
        if (!got.empty()) got += ", ";
        got += f.device + " " + std::to_string(static_cast<int>(std::floor(100.0 * f.fit.share))) + "% of the way from " +
               (f.fit.fromIdentity ? "the identity" : "its calibration");
    }
    if (got.empty()) return std::string();
    return asked + " lies beyond the range of ramps Windows takes by default, so the ramp set is the nearest within it (" +
           got + "); 'ambrel.exe unlock-range', run as an administrator, lifts the limit";
}

void WriteRangeLimitJson(JsonWriter& json, const RangeLimit& limit, const std::string& line) {
    json.BeginObject("rangeLimit");
    json.Bool("limited", limit.limited);
    if (limit.present) {
        json.Integer("gdiIcmGammaRange", static_cast<int64_t>(limit.value));
    } else {
        json.Null("gdiIcmGammaRange");
    }
    if (line.empty()) {
        json.Null("note");
    } else {
        json.String("note", line);
    }
    json.EndObject();
}

void WriteRangeFitJson(JsonWriter& json, const RangeFit& fit) {
    json.BeginObject("range");
    json.Bool("fitted", fit.fitted);
    json.Number("share", fit.share);
    json.Bool("fromIdentity", fit.fromIdentity);
    json.Integer("farthestEntry", fit.excursion);
    json.EndObject();
}

}  // namespace ambrel_tool
