// What outputs, set and reset share: the --output and --profile options,
// the screen read once, the outputs chosen and each characterised, and how
// each output is reported.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "screen/output_characterisation.h"
#include "screen/output_choice.h"
#include "screen/profile_options.h"
#include "screen/screen_connection.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

inline constexpr OptionSpec kOutputOption = {"--output", true, true};

struct OutputSelection {
    std::string display;
    std::string displayText;  // "X display :0", "Wayland display wayland-1 (sway)"
    std::vector<ChosenOutput> outputs;  // in RandR order
};

// Opens the display and reads the screen, then chooses the outputs --output
// names (every lit one without it), one entry for each, or for each CRTC,
// each characterised (ChooseOutputs) with what the colord route kept of it
// (kept_profiles.h). Throws std::runtime_error, with one line that names
// what failed, for no display or one that does not answer, an --output or
// --profile NAME that is no lit output, or (when needOutputs) a screen
// without lit outputs. Nothing is written.
OutputSelection SelectOutputs(ScreenConnection& connection, const CommandLine& line,
                              const std::vector<ProfileOption>& profiles, bool needOutputs,
                              SelectionEntries entries);

// One line about a CRTC the output shares, empty when it drives no other:
// "its CRTC also drives DUMMY1, characterised otherwise: DUMMY0's
// characterisation is used for both".
std::string SharingText(const ChosenOutput& chosen);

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
