// The characterisation a context gets when no panel profile can be used.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// sRGB primaries, D65 white, identity baseRamp, absoluteTargets 0; nothing else.
void ApplyBuiltInDefaults(DisplayColorContext& context);

}  // namespace ambrel
