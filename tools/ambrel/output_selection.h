// What outputs, set and reset share: the --output and --profile options,
// the screen read once, the outputs chosen and each characterised, and how
// each output is reported.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "json_writer.h"
#include "output_characterisation.h"
#include "screen_connection.h"
#include "screen_outputs.h"

namespace ambrel_tool {

inline constexpr OptionSpec kOutputOption = {"--output", true, true};
inline constexpr OptionSpec kProfileOption = {"--profile", true, true};

// The --profile NAME=FILE values with their files read. A value without
// NAME=FILE, or a NAME given twice, is a usage error; a file that cannot be
// read a failure (std::runtime_error).
std::vector<ProfileOption> ReadProfileOptions(const CommandLine& line);

struct ChosenOutput {
    size_t index = 0;  // its place among the screen's outputs
    ScreenOutput output;
    OutputCharacterisation characterisation;
    // The other outputs its CRTC drives (clones), in RandR order; the CRTC
    // takes the characterisation of crtcCharacterisedBy (the primary, else
    // the first chosen), and characterisationsDiffer says one of them is
    // characterised otherwise.
    std::vector<std::string> sharesCrtcWith;
    std::string crtcCharacterisedBy;
    bool characterisationsDiffer = false;
};

// outputs lists every output; set and reset write each CRTC once.
enum class SelectionEntries { kEachOutput, kEachCrtc };

struct OutputSelection {
    std::string display;
    std::vector<ChosenOutput> outputs;  // in RandR order
    std::vector<uint8_t> rootProfile;   // the root window's _ICC_PROFILE, kept by a first set through colord
};

// Opens the display and reads the screen, then characterises the outputs
// --output names (every lit one without it), one entry for each, or for
// each CRTC (OneEntryPerCrtc chooses). Throws std::runtime_error, with
// one line that names what failed, for no display or one that does not
// answer, an --output or --profile NAME that is no lit output, or (when
// needOutputs) a screen without lit outputs. Nothing is written.
OutputSelection SelectOutputs(ScreenConnection& connection, const CommandLine& line,
                              const std::vector<ProfileOption>& profiles, bool needOutputs,
                              SelectionEntries entries);

// The outputs of the screen (those chosen when chosen is not empty), one
// entry for each CRTC, characterised, its sharing filled in.
std::vector<ChosenOutput> ChooseOnePerCrtc(const Screen& screen, const std::vector<std::string>& chosen,
                                           const std::vector<ProfileOption>& profiles);

// One line about a CRTC the output shares, empty when it drives no other:
// "its CRTC also drives DUMMY1, characterised otherwise: DUMMY0's
// characterisation is used for both".
std::string SharingText(const ChosenOutput& chosen);

// The same primaries, white and calibration: one ramp fits both.
bool SameCharacterisation(const OutputCharacterisation& a, const OutputCharacterisation& b);

// "name", "crtc", "gammaSize", "primary", "sharesCrtcWith",
// "crtcCharacterisedBy", "profile" {"source", "path", "refused"}, "white"
// {"x", "y", "cct"} of one output.
void WriteOutputFieldsJson(JsonWriter& json, const ChosenOutput& chosen);

// "DUMMY0 (CRTC 63, gamma size 1024, primary)".
std::string OutputHeading(const ScreenOutput& output);
// Where the characterisation came from, and what was refused on the way.
std::string ProfileText(const OutputCharacterisation& c);
// The profile that was refused in its place, in one sentence; empty when none.
std::string RefusalText(const OutputCharacterisation& c);

}  // namespace ambrel_tool
