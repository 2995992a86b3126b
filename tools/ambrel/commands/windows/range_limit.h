// Whether Windows holds ramps to its default range (GdiIcmGammaRange other
// than 256, absent included), each monitor's ramp fitted into it, and the
// one line that says so.
#pragma once

#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "screen/ramp_range_fit.h"

namespace ambrel_tool {

struct RangeLimit {
    bool limited = true;
    bool present = false;  // GdiIcmGammaRange exists as a DWORD
    unsigned long value = 0;
};

// The system's setting; one that cannot be read counts as the limit.
RangeLimit CurrentRangeLimit();

// The ramp for the monitor: as asked without the limit, else fitted.
RangeFit FitForLimit(const RangeLimit& limit, const ColorRamp& asked, const ColorRamp& calibration);

struct FittedMonitor {
    std::string device;
    RangeFit fit;
};

// One line: what was asked, what each fitted monitor got and how to lift
// the limit; empty when no ramp was fitted. asked: "2000 K at brightness 1".
std::string RangeFitLine(const std::string& asked, const std::vector<FittedMonitor>& fitted);

// "rangeLimit": {"limited", "gdiIcmGammaRange", "note"}.
void WriteRangeLimitJson(JsonWriter& json, const RangeLimit& limit, const std::string& line);
// "range": {"fitted", "share", "fromIdentity", "farthestEntry"} of one monitor.
void WriteRangeFitJson(JsonWriter& json, const RangeFit& fit);

}  // namespace ambrel_tool
