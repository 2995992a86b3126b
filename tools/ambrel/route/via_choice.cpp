#include "route/via_choice.h"

#include "cli/command_line.h"

namespace ambrel_tool {

ViaChoice ParseViaValue(const std::string& value) {
    // Blanks around the word are no part of it, as for every other value.
    const std::string word = TrimBlanks(value);
    if (word == "auto") return ViaChoice::kAuto;
    if (word == "randr") return ViaChoice::kRandr;
    if (word == "colord") return ViaChoice::kColord;
    throw UsageError("--via takes randr, colord or auto, not '" + word + "'");
}

ViaChoice ParseVia(const CommandLine& line) {
    if (!line.Has(kViaOption.name)) return ViaChoice::kAuto;
    return ParseViaValue(line.Value(kViaOption.name));
}

}  // namespace ambrel_tool
