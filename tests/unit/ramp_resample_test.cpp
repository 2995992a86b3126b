#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "colorimetry/ramp_resample.h"

using namespace ambrel;

namespace {

// Entries distinct within each plane, so any index shows.
ColorRamp DistinctRamp() {
    ColorRamp r;
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) r.plane[c][i] = static_cast<uint16_t>(i * 256 + c);
    }
    return r;
}

std::vector<double> Gains() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> gains = {0.0, -0.0, 1.0, 0.5, 0.25, 1.0 / 3.0, 0.9999999999999999,
                                 1.0000000000000002, 1.5, 255.0, 1e300, -1e-300, -0.5, nan, inf, -inf,
                                 4.9e-324};
    // Every k / 4096: i * g + 0.5 lands on integers and on halves.
    for (int k = 0; k <= 4096 + 64; ++k) gains.push_back(k / 4096.0);
    // Gains just below the halves of i * g + 0.5 (where RN(i * g + 0.5) rounds up).
    for (int i = 1; i < AMBREL_RAMP_LEVELS; ++i) {
        for (int j = 0; j < 4; ++j) gains.push_back(std::nextafter((j + 0.5) / i, 0.0));
    }
    uint64_t s = 0x853C49E6748FEA9Bull;
    for (int n = 0; n < 20000; ++n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        gains.push_back(static_cast<double>(s >> 11) * 0x1p-53 * (n % 10 == 0 ? 3.0 : 1.0));
    }
    return gains;
}

}  // namespace

// Each kernel takes exactly RampIndex((i * gain) * boost) for every gain and
// boost, the ties where the sum with 0.5 rounds up and the holds at 0 and 255
// included; a kernel this processor lacks is said so, not passed in silence.
TEST(ResampleRamp, EveryKernelTakesRampIndexOfLevelTimesGainTimesBoost) {
    const ColorRamp source = DistinctRamp();
    const std::vector<double> gains = Gains();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1 (the plain resampling), the brightened ramps' 1.05 and 1.1's, and holds.
    const double boosts[] = {1.0, 1.05, 1.1, 0.5, 0.9999999999999999, 1.0000000000000002,
                             0.0, -1.0, 300.0, nan};
    for (ResampleKernel kernel : {PortableResample, WideResample}) {
        if (!IsResampleKernelAvailable(kernel)) {
            std::printf("kernel %d: not on this processor\n", static_cast<int>(kernel));
            continue;
        }
        for (double boost : boosts) {
            // Every gain with boost 1, a sample of them with the others.
            const size_t step = boost == 1.0 ? 3 : 3 * 17;
            for (size_t n = 0; n + 2 < gains.size(); n += step) {
                const GainTriple g{gains[n], gains[n + 1], gains[n + 2]};
                ColorRamp out;
                ResampleRampWith(kernel, out, g, boost, source);
                const double planeGain[3] = {g.red, g.green, g.blue};
                for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
                    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
                        ASSERT_EQ(out.plane[c][i],
                                  source.plane[c][RampIndex((i * planeGain[c]) * boost)])
                            << "kernel " << kernel << " gain " << planeGain[c] << " boost "
                            << boost << " level " << i;
                    }
                }
            }
        }
    }
}

// What a host gets is one of them.
TEST(ResampleRamp, TheRampAHostGetsIsTheKernelsRamp) {
    const ColorRamp source = DistinctRamp();
    const GainTriple g{1.0, 0.985674, 0.934938};
    ColorRamp viaDefault, viaBoosted, viaPortable;
    ResampleRamp(viaDefault, g, source);
    ResampleRampBoosted(viaBoosted, g, 1.0, source);
    ResampleRampWith(PortableResample, viaPortable, g, 1.0, source);
    EXPECT_EQ(std::memcmp(&viaDefault, &viaPortable, sizeof viaDefault), 0);
    EXPECT_EQ(std::memcmp(&viaBoosted, &viaPortable, sizeof viaDefault), 0);
}
