// The ramp an output shows at a state of the schedule: the temperature's
// ramp from the output's calibration (ComputeOutputRamp), the calibration
// itself at the period's brightness where the period shows it, and the mix
// of the two by the calibration's share between. No I/O.
#pragma once

#include "ambrel/ambrel.h"
#include "schedule/schedule.h"
#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"  // MixedRamp, which the mixes here use

namespace ambrel_tool {

ColorRamp ScheduleRamp(const OutputCharacterisation& output, const ScheduleState& state);

// The calibration scaled by brightness (a ramp scale, as set's).
ColorRamp CalibrationAt(const OutputCharacterisation& output, double brightness);

}  // namespace ambrel_tool
