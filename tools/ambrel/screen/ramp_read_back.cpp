#include "screen/ramp_read_back.h"

#include <algorithm>
#include <cstdlib>

#include "platform/x11/gamma_resample.h"

namespace ambrel_tool {

void FitRampToSize(const ColorRamp& ramp, int size, std::vector<uint16_t> (&planes)[3]) {
    for (int c = 0; c < 3; ++c) {
        planes[c].assign(static_cast<size_t>(size), 0);
        ambrel_platform::ResampleGammaPlane(ramp.plane[c], planes[c].data(), size);
    }
}

int ReadBackDistance(const ColorRamp& ramp, const std::vector<uint16_t> (&planes)[3]) {
    const size_t size = planes[0].size();
    if (size == 0 || planes[1].size() != size || planes[2].size() != size) return -1;
    int worst = 0;
    std::vector<uint16_t> expected[3];
    FitRampToSize(ramp, static_cast<int>(size), expected);
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < size; ++i) {
            worst = std::max(worst, std::abs(int(planes[c][i]) - int(expected[c][i])));
        }
    }
    return worst;
}

bool ReadBackMatches(const ColorRamp& ramp, const std::vector<uint16_t> (&planes)[3]) {
    const int distance = ReadBackDistance(ramp, planes);
    return distance >= 0 && distance <= kReadBackTolerance;
}

}  // namespace ambrel_tool
