#include "platform/x11/gamma_resample.h"

namespace ambrel_platform {

void ResampleGammaPlane(const uint16_t (&source)[256], uint16_t* destination, int size) {
    if (size <= 0) return;
    if (size == 1) {
        destination[0] = source[0];
        return;
    }
    // Integer arithmetic: the position j * 255 / (size - 1) is split exactly
    // into an index and a remainder, so no entry depends on rounding.
    const int64_t span = size - 1;
    for (int64_t j = 0; j < size; ++j) {
        const int64_t at = j * 255;
        const int64_t index = at / span;
        const int64_t rest = at % span;
        const int64_t low = source[index];
        const int64_t high = rest == 0 ? low : source[index + 1];
        destination[j] = static_cast<uint16_t>((low * (span - rest) + high * rest + span / 2) / span);
    }
}

}  // namespace ambrel_platform
