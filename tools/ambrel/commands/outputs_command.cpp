// ambrel outputs: the display's lit outputs and what characterises each.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "commands/commands.h"
#include "report/context_report.h"
#include "route/colord_display_profile.h"
#include "route/route_choice.h"
#include "run/wayland_hold.h"
#include "screen/characterisation_text.h"
#include "screen/output_selection.h"

namespace ambrel_tool {
namespace {

const char kOutputsHelp[] =
    "usage: ambrel outputs [--profile NAME=FILE]... [--json]\n"
    "\n"
    "Lists the display's lit outputs (those driving a CRTC) in its order: name, CRTC,\n"
    "gamma size, whether it is the primary output, where its characterisation comes from\n"
    "and its white (x, y and the engine's estimate of its colour temperature). With\n"
    "WAYLAND_DISPLAY set, the compositor's outputs as it names them (make and model where\n"
    "given); a compositor no route reaches is named with what it lacks.\n"
    "\n"
    "The characterisation of an output is the first of: the file --profile gives for it;\n"
    "the profile kept for it by the first write through colord ('ambrel set' or 'run'),\n"
    "whose reading profile stands in its place after that and never characterises; the\n"
    "output's _ICC_PROFILE property; the root window's _ICC_PROFILE (screen 0's profile,\n"
    "taken for the primary output, or the first when none is primary); the built-in sRGB\n"
    "defaults. Any display profile will do (the library's reader, without its test for\n"
    "the maker's own); one the reader refuses is named with the reason, and the defaults\n"
    "stand in for it. Outputs that share a CRTC (clones) say so, and which\n"
    "one's characterisation the CRTC takes: the primary's, else the first's.\n"
    "\n"
    "The route is the one 'ambrel set' takes under --via auto: colord where colord has a\n"
    "display device for the output and the session's compositor (mutter) applies colord's\n"
    "profiles, else randr; on a wlroots compositor wlroots (its gamma control); on GNOME\n"
    "on Wayland colord; none where no route reaches the compositor yet.\n"
    "\n"
    "  --profile NAME=FILE  characterise output NAME from FILE\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 listed; 1 no display (DISPLAY unset, or the display does not answer),\n"
    "an unknown output NAME, or a FILE that cannot be read; 2 usage error.\n";

const char* SessionName(SessionKind kind) {
    switch (kind) {
        case SessionKind::kX11: break;
        case SessionKind::kWlroots: return "wlroots";
        case SessionKind::kMutter: return "mutter";
        case SessionKind::kWaylandBare: return "wayland";
    }
    return "x11";
}

void StringOrNull(JsonWriter& out, const char* key, const std::string& value) {
    if (value.empty()) {
        out.Null(key);
    } else {
        out.String(key, value);
    }
}

}  // namespace

int RunOutputs(int argc, char** argv, int first) {
    const CommandLine line =
        ParseCommandLine(argc, argv, first, {{"--json", false}, kProfileOption});
    if (line.Has("--help")) {
        std::fputs(kOutputsHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);
    ScreenConnection connection;
    ColordDisplayProfiles displayProfiles;
    connection.SetProfileLookup([&displayProfiles](ScreenOutput* o) { displayProfiles.Fill(o); });
    std::string why;
    if (!connection.Open(&why)) throw std::runtime_error(why);
    // Only looking: the ramps an ambrel set or run holds stay theirs.
    WaylandHolder holder;
    if (connection.kind() == SessionKind::kWlroots && FindWaylandHolder(connection.name(), &holder)) {
        connection.ListWithoutGammaControls(WaylandHolderText(holder) +
                                            " holds its gamma control, which asking for its size would take away");
    }
    const OutputSelection selection =
        SelectOutputs(connection, line, profiles, false, SelectionEntries::kEachOutput);
    RoutePlanner planner(ViaChoice::kAuto, connection);
    const std::vector<RoutePlan> plans = PlanRoutes(planner, selection);

    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "outputs");
        out.String("display", selection.display);
        out.String("session", SessionName(connection.kind()));
        StringOrNull(out, "compositor", connection.compositor());
        StringOrNull(out, "noRoute", connection.missing());
        out.BeginArray("outputs");
        for (size_t i = 0; i < selection.outputs.size(); ++i) {
            const ScreenOutput& o = selection.outputs[i].output;
            out.BeginObject();
            WriteOutputFieldsJson(out, selection.outputs[i]);
            out.String("route", OutputRouteName(plans[i].route));
            StringOrNull(out, "make", o.make);
            StringOrNull(out, "model", o.model);
            StringOrNull(out, "gammaError", o.gammaProblem);
            out.EndObject();
        }
        out.EndArray();
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintLine(stdout, Formatted("%s: %zu lit output%s", selection.displayText.c_str(), selection.outputs.size(),
                                selection.outputs.size() == 1 ? "" : "s"));
    if (!connection.missing().empty()) PrintLine(stdout, "  no route reaches it yet: " + connection.missing());
    for (size_t i = 0; i < selection.outputs.size(); ++i) {
        const ChosenOutput& chosen = selection.outputs[i];
        const OutputCharacterisation& c = chosen.characterisation;
        PrintLine(stdout, OutputHeading(chosen.output));
        PrintLine(stdout, std::string("  route: ") + OutputRouteName(plans[i].route));
        if (!chosen.output.gammaProblem.empty() && connection.missing().empty()) {
            PrintLine(stdout, "  gamma: " + chosen.output.gammaProblem);
        }
        PrintLine(stdout, "  profile: " + ProfileText(c));
        const std::string refusal = RefusalText(c);
        if (!refusal.empty()) PrintLine(stdout, "  note: " + refusal);
        const std::string sharing = SharingText(chosen);
        if (!sharing.empty()) PrintLine(stdout, "  note: " + sharing);
        PrintLine(stdout, WhiteLine(c));
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
