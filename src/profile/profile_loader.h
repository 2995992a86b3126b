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

// Where the panel white and the colorants' adaptation come from.
enum class PanelWhiteSource {
    // 'wtpt' is the panel white; the colorants are Bradford-adapted from the
    // header illuminant to it.
    kMediaWhite,
    // 'wtpt' is the PCS illuminant (as in v4 profiles) and 'chad' holds the
    // adaptation the profile applied: the white and each colorant are
    // chad^-1 times the stored values.
    kAdaptationTag,
};

// Copies 'vcgt' (or the identity ramp) into baseRamp, then the colorants and
// the panel white as PanelWhiteSourceOf decides; 0, or -4 when a colorant or
// the white is missing (baseRamp already written).
int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context);
// The same, and which white was taken (written only on 0).
int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context,
                              PanelWhiteSource* whiteSource);

// kAdaptationTag when 'wtpt' equals the header illuminant (each component
// within 2 / 65536) and 'chad' is an invertible 3 x 3 s15Fixed16 array that
// takes 'wtpt' back to a white of positive X, Y and Z; kMediaWhite for every
// other profile, a damaged or odd 'chad' included.
PanelWhiteSource PanelWhiteSourceOf(const CIccProfile& profile);

}  // namespace ambrel
