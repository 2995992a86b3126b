// What the colord route's state files kept of the screen's outputs'
// characterisations, read for the selection (output_choice.h): the user's
// own profile stays the source after our reading profile took its place.
#pragma once

#include <vector>

#include "screen/output_characterisation.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

// One entry for each lit output with an intact state whose source can be
// read; an output without one is characterised from the screen.
std::vector<KeptProfile> LoadKeptProfiles(const Screen& screen);

}  // namespace ambrel_tool
