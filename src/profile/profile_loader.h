// Loading the maker's panel profile into a context.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"
#include "icc/icc_profile.h"

namespace ambrel {

// 0 loaded; -2 no acceptable profile; -3 not the maker's; -4 a colorant or
// white tag missing. Writes only baseRamp and the four XYZ fields.
int32_t LoadPanelProfile(const char* path, DisplayColorContext& context);

// Up to four validating reads of path; 0 with the accepted profile (validated
// OK or with warnings, owned by the caller) in *profile, or -2 and null.
int32_t OpenPanelProfile(const char* path, CIccProfile** profile);

// Copies 'vcgt' (or the identity ramp) into baseRamp, then the colorants
// adapted from the header illuminant to 'wtpt', and 'wtpt' itself; 0, or -4
// when a colorant or the white is missing (baseRamp already written).
int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context);

}  // namespace ambrel
