#include "api/builtin_defaults.h"

#include "colorimetry/ramp_resample.h"

namespace ambrel {

void ApplyBuiltInDefaults(DisplayColorContext& context) {
    FillIdentityRamp(context.baseRamp);
    context.absoluteTargets = 0;
    // sRGB primaries and D65 white (IEC 61966-2-1, Lindbloom's six-decimal values).
    context.redXYZ = {0.412456, 0.212673, 0.019334};
    context.greenXYZ = {0.357576, 0.715152, 0.119192};
    context.blueXYZ = {0.180437, 0.072175, 0.950304};
    context.whiteXYZ = {0.950469, 1.0, 1.08883};
}

}  // namespace ambrel
