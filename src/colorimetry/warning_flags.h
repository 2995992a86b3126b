// The library-wide word of engine warnings; bits as in ambrel.h.
#pragma once

#include <cstdint>

namespace ambrel {

// Cleared and copied into statusFlags by CCTAPI; the engine only ever ORs into it.
extern int32_t warningFlags;

void RaiseWarning(int32_t bit);

}  // namespace ambrel
