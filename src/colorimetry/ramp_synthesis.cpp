#include "colorimetry/ramp_synthesis.h"

#include "colorimetry/ramp_resample.h"
#include "colorimetry/white_point_solver.h"

namespace ambrel {
namespace {

// At an end the blend takes the far gains alone, so only they must be usable.
bool BlendIsUsable(double factor, const GainTriple& near, const GainTriple& far) {
    return IsUsableGainTriple(far) && (factor == 1.0 || IsUsableGainTriple(near));
}

}  // namespace

GainTriple LerpGains(double factor, const GainTriple& near, const GainTriple& far) {
    double a = factor;
    if (factor > 1.0) {
        a = 1.0;
    } else if (factor < 0.0) {
        a = 0.0;
    }
    return GainTriple{near.red * (1.0 - a) + far.red * a,
                      near.green * (1.0 - a) + far.green * a,
                      near.blue * (1.0 - a) + far.blue * a};
}

void BlendGainsAndResample(double factor, const GainTriple& near, const GainTriple& far,
                           ColorRamp& destination, const ColorRamp& source) {
    GainTriple gains;
    if (factor == 1.0) {
        gains = far;
    } else if (factor == 0.0) {
        gains = near;
    } else {
        gains = LerpGains(factor, near, far);
    }
    ResampleRamp(destination, gains, source);
}

int32_t BlendRampByStrength(DisplayColorContext& context) {
    const double s = context.strength;
    if (s > 1.5 || s < 0.5) return AMBREL_REFUSED;
    const double t = (s - 1.0) * 2.0;
    // Unusable gains (never prepared, or overwritten by the host) would build a
    // ramp from index 0, a black screen: refuse instead, the ramp untouched.
    if (t > 0.0) {
        if (!BlendIsUsable(t, context.neutralGains, context.coolGains)) return AMBREL_REFUSED;
        BlendGainsAndResample(t, context.neutralGains, context.coolGains, context.outputRamp,
                              context.baseRamp);
    } else if (t < 0.0) {
        if (!BlendIsUsable(-t, context.neutralGains, context.warmGains)) return AMBREL_REFUSED;
        BlendGainsAndResample(-t, context.neutralGains, context.warmGains, context.outputRamp,
                              context.baseRamp);
    } else if (context.absoluteTargets != 0) {
        if (!IsUsableGainTriple(context.neutralGains)) return AMBREL_REFUSED;
        ResampleRamp(context.outputRamp, context.neutralGains, context.baseRamp);
    } else {
        context.outputRamp = context.baseRamp;
    }
    return 0;
}

int32_t BuildBoostedWarmRamp(DisplayColorContext& context) {
    if (!HasUsableColorimetry(context)) return AMBREL_REFUSED;
    const GainTriple g = SolveWhitePointGains(
        context.redXYZ, context.greenXYZ, context.blueXYZ, context.whiteXYZ, FixedChromaticity,
        Chromaticity{0.3418, 0.3757}, 0, 0, nullptr, nullptr, nullptr);
    if (!IsUsableGainTriple(g)) return AMBREL_REFUSED;
    ResampleRampBoosted(context.outputRamp, g, 1.05, context.baseRamp);
    return 0;
}

int32_t BuildBoostedNeutralRamp(DisplayColorContext& context) {
    GainTriple k{1.1, 1.1, 1.1};
    if (context.absoluteTargets != 0) {
        if (!IsUsableGainTriple(context.neutralGains)) return AMBREL_REFUSED;
        k = GainTriple{context.neutralGains.red * 1.1, context.neutralGains.green * 1.1,
                       context.neutralGains.blue * 1.1};
    }
    // Entry i at i * k, held at the top.
    ResampleRampBoosted(context.outputRamp, k, 1.0, context.baseRamp);
    return 0;
}

}  // namespace ambrel
