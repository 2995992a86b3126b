// The Wine suite's X stage, one step a host process (see x_stage.cpp).
#pragma once

#include <string>

#include "support/host_library.h"

namespace ambrel_wine {

// The panel's profile, in the profile folder (x_stage_profile.h).
inline constexpr char kXStageProfile[] = "maker_calibrated_p3.icm";

// Runs one step; 0 when every check of it passed.
int XStageStep(const ambrel_test::HostLibrary& lib, const std::string& work,
               const std::string& step);

}  // namespace ambrel_wine
