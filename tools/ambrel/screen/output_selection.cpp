#include "screen/output_selection.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cli/terminal_text.h"
#include "cli/value_parsers.h"
#include "screen/characterisation_json.h"
#include "screen/kept_profiles.h"

namespace ambrel_tool {
namespace {

std::string LitNames(const Screen& screen) {
    std::string names;
    for (const ScreenOutput& o : screen.outputs) names += (names.empty() ? "" : ", ") + TerminalText(o.name);
    return names.empty() ? "none" : names;
}

void CheckNamed(const Screen& screen, const std::string& name, const char* option) {
    if (FindOutput(screen, name) >= 0) return;
    throw std::runtime_error(std::string(option) + " names no lit output '" + TerminalText(name) +
                             "' on " + screen.displayText + " (lit: " + LitNames(screen) + ")");
}

}  // namespace

OutputSelection SelectOutputs(ScreenConnection& connection, const CommandLine& line,
                              const std::vector<ProfileOption>& profiles, bool needOutputs,
                              SelectionEntries entries) {
    // A name that is no name is a usage error, said before the display is opened.
    std::vector<std::string> named;
    for (const std::string& text : line.Values(kOutputOption.name)) named.push_back(ParseOutputName(text));
    std::string why;
    if (!connection.Open(&why)) throw std::runtime_error(why);
    Screen screen;
    // The reason may name an output, and main prints it as it is.
    if (!connection.ReadScreen(&screen, &why)) throw std::runtime_error(TerminalText(why));
    for (const std::string& name : named) CheckNamed(screen, name, "--output");
    for (const ProfileOption& p : profiles) CheckNamed(screen, p.output, "--profile");
    if (needOutputs && screen.outputs.empty()) {
        throw std::runtime_error(screen.displayText + " has no lit output (none drives a CRTC)");
    }
    OutputRequest request;
    request.names = named;
    request.profiles = profiles;
    request.kept = LoadKeptProfiles(screen);
    OutputSelection selection;
    selection.display = screen.display;
    selection.displayText = screen.displayText;
    selection.outputs = ChooseOutputs(screen, request, entries);
    return selection;
}

std::string SharingText(const ChosenOutput& chosen) {
    if (chosen.sharesCrtcWith.empty()) return std::string();
    std::string names;
    for (size_t i = 0; i < chosen.sharesCrtcWith.size(); ++i) {
        if (i > 0) names += i + 1 == chosen.sharesCrtcWith.size() ? " and " : ", ";
        names += chosen.sharesCrtcWith[i];
    }
    const std::string text = "its CRTC " + std::to_string(chosen.output.crtc) + " also drives " + names;
    if (!chosen.characterisationsDiffer) return text + ", characterised alike: one ramp for all";
    return text + ", characterised otherwise: the CRTC takes " + chosen.crtcCharacterisedBy +
           "'s characterisation";
}

void WriteOutputFieldsJson(JsonWriter& json, const ChosenOutput& chosen) {
    const ScreenOutput& o = chosen.output;
    const OutputCharacterisation& c = chosen.characterisation;
    json.String("name", o.name);
    json.Integer("crtc", static_cast<int64_t>(o.crtc));
    json.Integer("gammaSize", o.gammaSize);
    json.Bool("primary", o.primary);
    json.StringList("sharesCrtcWith", chosen.sharesCrtcWith);
    json.String("crtcCharacterisedBy", chosen.crtcCharacterisedBy);
    WriteCharacterisationJson(json, c, ProfileSourceName(c.source), ProfileSourceName(c.refusedSource), c.path);
}

std::string OutputHeading(const ScreenOutput& output) {
    std::string heading = output.name + " (";
    if (output.hasCrtc) heading += "CRTC " + std::to_string(output.crtc) + ", ";
    heading += output.gammaSize > 0 ? "gamma size " + std::to_string(output.gammaSize) : std::string("no gamma");
    if (!output.make.empty() || !output.model.empty()) {
        heading += ", " + output.make + (output.make.empty() || output.model.empty() ? "" : " ") + output.model;
    }
    if (output.primary) heading += ", primary";
    return heading + ")";
}

std::string ProfileText(const OutputCharacterisation& c) {
    std::string text = c.origin;
    if (c.source != ProfileSource::kDefaults) {
        text += c.hasVcgt ? ", its 'vcgt' the calibration" : ", no 'vcgt': the identity ramp";
    }
    return text;
}

std::string RefusalText(const OutputCharacterisation& c) {
    if (c.refusal.empty()) return std::string();
    // A refused source is passed over for the next one, which may be a profile.
    if (c.source != ProfileSource::kDefaults) {
        return c.refusedOrigin + " is not used (" + c.refusal + "); " + c.origin + " stands in";
    }
    return c.refusedOrigin + " is not used (" + c.refusal + "); the built-in sRGB defaults stand in";
}

}  // namespace ambrel_tool
