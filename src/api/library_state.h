// The library-wide values shared by the exports (one set per loaded library).
#pragma once

#include <cstdint>
#include <cstdio>

#include "ambrel/ambrel.h"

namespace ambrel {

// The context Ambrel_Open created last and that has not been released.
extern DisplayColorContext* currentContext;
// The current context's profile file, held open read-only; nothing reads it.
extern std::FILE* heldProfileFile;
// Result of the latest profile load attempt.
extern int32_t lastErrorType;

}  // namespace ambrel
