// The profile of the X stage's panel (the Linux half writes it beside the
// others): a maker's profile whose 'vcgt' is a calibration as a panel's own
// would be, every channel rising from 0, so that Wine takes every preset's
// ramp.
#pragma once

#include "support/icc_writer.h"

namespace ambrel_wine {

ambrel_test::IccBytes XStageProfileBytes();

// A second panel for the runs that name their profile (sRGB primaries, a
// calibration that warms it), so that a ramp of the root window's profile
// shows as wrong.
inline constexpr char kXStageSecondProfile[] = "maker_calibrated_srgb.icm";
ambrel_test::IccBytes XStageSecondProfileBytes();

}  // namespace ambrel_wine
