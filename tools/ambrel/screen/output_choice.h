// The one pure selection of outputs, set, reset and run: the screen's lit
// outputs and what a command asks for (the outputs named, the profiles
// given, what the colord route kept) in; the outputs chosen, each
// characterised once, with the one-entry-per-CRTC choice, out. No I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/output_characterisation.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

struct OutputRequest {
    std::vector<std::string> names;  // empty: every lit output
    std::vector<ProfileOption> profiles;
    std::vector<KeptProfile> kept;
};

struct ChosenOutput {
    size_t index = 0;  // its place among the screen's outputs
    ScreenOutput output;
    OutputCharacterisation characterisation;
    // The bytes of the X property it was characterised from (its own
    // _ICC_PROFILE or the root window's), kept by a first set through colord.
    std::vector<uint8_t> profileBytes;
    // The other outputs its CRTC drives (clones), in RandR order; the CRTC
    // takes the characterisation of crtcCharacterisedBy (the primary, else
    // the first chosen), and characterisationsDiffer says one of them is
    // characterised otherwise.
    std::vector<std::string> sharesCrtcWith;
    std::string crtcCharacterisedBy;
    bool characterisationsDiffer = false;
};

// outputs lists every output; set, reset and run write each CRTC once.
enum class SelectionEntries { kEachOutput, kEachCrtc };

// The outputs of the request (names that are no lit output are left out),
// in RandR order: one entry for each, or for each CRTC.
std::vector<ChosenOutput> ChooseOutputs(const Screen& screen, const OutputRequest& request,
                                        SelectionEntries entries);

// The same primaries, white and calibration: one ramp fits both.
bool SameCharacterisation(const OutputCharacterisation& a, const OutputCharacterisation& b);

}  // namespace ambrel_tool
