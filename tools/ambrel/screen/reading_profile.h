// The reading profile of an output, for desktops whose compositor owns the
// CRTCs and applies the colour manager's default profile of each display: the
// output's own characterisation with the reading ramp in 'vcgt', one file per
// output in $XDG_DATA_HOME/icc (where the session's profile store watches),
// replaced whole by each write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// Metadata keys of the profile's 'meta' tag: the output it was written for,
// and a stamp new with every write, by which the colour manager's copy of
// this very write is told from its copy of an earlier one of the same file.
constexpr const char* kReadingOutputKey = "AMBREL_output";
constexpr const char* kReadingStampKey = "AMBREL_stamp";

struct ReadingProfile {
    std::string path;
    std::string stamp;
};

// $XDG_DATA_HOME/icc; "" when there is no user data folder.
std::string ReadingProfileFolder();
// The output's file in it: ambrel-reading-NAME.icc, NAME made safe.
std::string ReadingProfilePath(const std::string& output);

// Writes the output's reading profile atomically (the folder made when
// missing); false with the reason in why.
bool WriteReadingProfile(const std::string& output, const DisplayColorContext& characterisation,
                         const ColorRamp& ramp, const std::string& description,
                         ReadingProfile* written, std::string* why);

// Whether a profile's bytes are one this tool wrote (its creator 'ambr'):
// never an output's characterisation, or the ramps would compound.
bool IsOwnProfile(const std::vector<uint8_t>& bytes);

}  // namespace ambrel_tool
