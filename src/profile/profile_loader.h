// Loading the maker's panel profile into a context.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

// 0 loaded; -2 no acceptable profile; -3 not the maker's; -4 a colorant or
// white tag missing. Writes only baseRamp and the four XYZ fields.
int32_t LoadPanelProfile(const char* path, DisplayColorContext& context);

}  // namespace ambrel
