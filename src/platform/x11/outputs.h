// The RandR outputs of the session's default screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/session.h"

namespace ambrel_platform {

// X resource ids (outputs, CRTCs, atoms) are 29-bit numbers: 32 bits hold them.
struct RandrOutput {
    uint32_t id = 0;
    std::string name;
    bool connected = false;
    uint32_t crtc = 0;  // 0 when the output drives no CRTC
};

// An output that drives a CRTC, with what the output path needs of it.
struct LitOutput {
    uint32_t id = 0;
    std::string name;
    uint32_t crtc = 0;
    int gammaSize = 0;  // 0: the CRTC takes no gamma
    bool primary = false;
    bool connected = false;
};

// Every output of the default screen in RandR order; empty on failure.
std::vector<RandrOutput> ListOutputs(XSession& session);

// Index of the output the presets reach: the first connected one with a
// CRTC; -1 when there is none.
int GammaOutputIndex(const std::vector<RandrOutput>& outputs);

// The outputs that drive a CRTC, in RandR order, each with its CRTC's gamma
// size and whether it is the screen's primary output. False (and outputs
// empty) when the server refused or the connection broke; true with an
// empty list when nothing is lit.
bool ListLitOutputs(XSession& session, std::vector<LitOutput>* outputs);

}  // namespace ambrel_platform
