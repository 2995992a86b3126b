// `ramp --export-icc`: the panel as a matrix/TRC display profile carrying the
// computed ramp in 'vcgt', so that a colour-managed desktop can put the ramp on
// the screen.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// The D50 of the ICC connection space, as a profile header stores it
// (s15Fixed16): the white the colorants are adapted to.
XYZ IccD50();

// Writes the profile through Little CMS; an empty text on success, else what
// went wrong. description names the ramp ("panel, warm 0.75").
std::string ExportDisplayProfile(const std::string& path, const DisplayColorContext& context,
                                 const ColorRamp& ramp, const std::string& description);

// The same profile as bytes, with metadata pairs in a 'meta' tag when given
// (colour managers such as colord show them and find profiles by them);
// empty with the reason in why on failure.
std::vector<uint8_t> DisplayProfileBytes(const DisplayColorContext& context, const ColorRamp& ramp,
                                         const std::string& description,
                                         const std::vector<std::pair<std::string, std::string>>& metadata,
                                         std::string* why);

}  // namespace ambrel_tool
