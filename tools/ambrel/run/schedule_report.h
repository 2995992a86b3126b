// What `ambrel run --print` says of the schedule at an instant (time,
// elevation, period and progress, temperature, brightness, the next two
// changes), as text or as a JSON document, on standard output: one report
// for every build of the tool.
#pragma once

#include "run/run_options.h"

namespace ambrel_tool {

void PrintScheduleReport(const RunOptions& options, double instant);

}  // namespace ambrel_tool
