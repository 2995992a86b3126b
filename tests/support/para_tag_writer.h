// 'para' tags for fixtures, beside the main writer until it has its own.
#pragma once

#include <cstdint>
#include <vector>

#include "support/icc_writer.h"

namespace ambrel_test {

// A parametricCurveType tag: function type, reserved 0, then each parameter as
// an s15Fixed16Number. The parameters are written as given, so a count that
// does not fit the function type gives a damaged tag.
IccBytes ParaTag(uint16_t functionType, const std::vector<double>& parameters);

}  // namespace ambrel_test
