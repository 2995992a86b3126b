// The one loop of `ambrel run`: it owns every side effect (the X connection,
// the CRTCs, the signals, the clocks, the lock) and drives the pure parts
// (the schedule, the fade plan) against them.
#pragma once

#include <functional>
#include <string>

#include "run/run_options.h"
#include "schedule/schedule.h"

namespace ambrel_tool {

struct RunLoopSettings {
    RunOptions options;  // its via: the route of each output, as set takes it
    UtcOffsetFunction utcOffset;
    // Reads the configuration again (SIGHUP); false with the one-line reason,
    // and the settings in force stay.
    std::function<bool(RunOptions*, std::string*)> reload;
};

// Runs until SIGINT or SIGTERM (exit code 0; 1 when a CRTC could not be put
// back as it was, each such output named) or a failure (1, one line said).
int RunScheduleLoop(const RunLoopSettings& settings);

}  // namespace ambrel_tool
