// The file a zwlr_gamma_control_v1 set_gamma passes: the red, green and blue
// planes one after the other as 16-bit entries, in a sealed memfd whose
// offset stays at 0. Compositors read it differently (wlroots 0.15 with
// read() from the file's offset, later ones with pread() at 0), and the
// offset is shared with the descriptor they receive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_platform {

// The file's descriptor (the caller closes it), or -1 with the reason in why.
// The three planes must have the same size.
int MakeGammaTableFile(const std::vector<uint16_t> (&planes)[3], std::string* why);

}  // namespace ambrel_platform
