#include "run/schedule_ramp.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/calibration_resample.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {

ColorRamp CalibrationAt(const OutputCharacterisation& output, double brightness) {
    ColorRamp ramp = output.calibration;
    if (brightness < 1.0) ambrel::ResampleCalibration(ramp, GainTriple{1.0, 1.0, 1.0}, brightness, output.calibration);
    return ramp;
}

ColorRamp ScheduleRamp(const OutputCharacterisation& output, const ScheduleState& state) {
    if (state.showsCalibration) return CalibrationAt(output, state.brightness);
    const double share = std::max(0.0, std::min(state.calibrationShare, 1.0));
    const ColorRamp ramp =
        ComputeOutputRamp(output, static_cast<int32_t>(std::lround(state.temperature)), state.brightness).ramp;
    return share > 0.0 ? MixedRamp(ramp, CalibrationAt(output, state.brightness), share) : ramp;
}

}  // namespace ambrel_tool
