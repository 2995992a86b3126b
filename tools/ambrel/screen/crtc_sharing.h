// RandR lets one CRTC drive several outputs (clones), and a CRTC holds one
// ramp: which output's characterisation each CRTC takes, so that set, reset
// and run write every CRTC once and never fight over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambrel_tool {

// One lit output of the screen, in RandR order.
struct CrtcSharer {
    uint64_t crtc = 0;
    bool primary = false;
    bool chosen = true;        // named by --output, or no output named
    int characterisation = 0;  // equal numbers: the same characterisation
};

struct CrtcEntry {
    size_t output = 0;            // the output whose characterisation the CRTC takes
    std::vector<size_t> sharing;  // every other output on that CRTC, chosen or not, in RandR order
    bool characterisationsDiffer = false;  // one of them is characterised otherwise
};

// One entry for each CRTC that drives a chosen output, in the order of each
// CRTC's first chosen output. It takes the characterisation of the primary
// output among the chosen ones on it, else of the first chosen one.
std::vector<CrtcEntry> OneEntryPerCrtc(const std::vector<CrtcSharer>& outputs);

}  // namespace ambrel_tool
