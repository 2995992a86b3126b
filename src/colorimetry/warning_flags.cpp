#include "colorimetry/warning_flags.h"

namespace ambrel {

int32_t warningFlags = 0;

void RaiseWarning(int32_t bit) { warningFlags |= bit; }

}  // namespace ambrel
