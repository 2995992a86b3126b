// The sweep of the presets and the reset, shared by the run without a display
// and the one on the X suite's server.
#pragma once

namespace ambrel_test {

// Sweeps Ambrel_Setting in modes 0, 1 and 2 on a context of the maker's
// profile, and Ambrel_ResetAll, with the display the environment names.
void ExpectSweptPresets(const char* where);

}  // namespace ambrel_test
