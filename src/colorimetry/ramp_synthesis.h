// Blending between the warm, neutral and cool gains, and the brightened variants.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

GainTriple LerpGains(double factor, const GainTriple& near, const GainTriple& far);
void BlendGainsAndResample(double factor, const GainTriple& near, const GainTriple& far,
                           ColorRamp& destination, const ColorRamp& source);
int32_t BlendRampByStrength(DisplayColorContext& context);
int32_t BuildBoostedWarmRamp(DisplayColorContext& context);
int32_t BuildBoostedNeutralRamp(DisplayColorContext& context);

}  // namespace ambrel
