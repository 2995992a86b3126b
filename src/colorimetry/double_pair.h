// Two doubles side by side, for evaluating one formula on two inputs at once:
// every operator is the IEEE operation lane by lane (an SSE2 register where
// the target has one, two scalars elsewhere), so each lane holds exactly the
// bits the scalar expression gives, while a division or a square root costs
// the divider once for both lanes.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ambrel {

typedef double DoublePair __attribute__((vector_size(16)));

inline DoublePair MakePair(double first, double second) {
    const DoublePair p = {first, second};
    return p;
}

inline DoublePair PairSqrt(DoublePair v) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);  // __m128d is the same vector type
#else
    return MakePair(std::sqrt(v[0]), std::sqrt(v[1]));
#endif
}

// Lane by lane: a where the lane's condition holds, b where it does not.
inline DoublePair ChooseLanes(bool first, bool second, DoublePair a, DoublePair b) {
    return MakePair(first ? a[0] : b[0], second ? a[1] : b[1]);
}

}  // namespace ambrel
