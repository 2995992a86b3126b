// ambrel set and ambrel reset: a colour temperature on each output, solved
// on its own primaries over its own calibration, and each output's
// calibration put back.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "report/context_report.h"
#include "cli/json_writer.h"
#include "screen/characterisation_json.h"
#include "screen/characterisation_text.h"
#include "screen/output_ramp.h"
#include "route/output_route.h"
#include "screen/output_selection.h"
#include "route/colord_display_profile.h"
#include "route/route_choice.h"
#include "cli/value_parsers.h"
#include "cli/terminal_text.h"
#include "run/foreground_hold.h"
#include "run/wayland_hold.h"

namespace ambrel_tool {
namespace {

const char kSetHelp[] =
    "usage: ambrel set KELVIN [--output NAME]... [--profile NAME=FILE]... [--brightness B]\n"
    "                  [--json]\n"
    "\n"
    "Puts a colour temperature on the display's outputs: for each, the engine solves on the\n"
    "output's own primaries the gains that move its white to the white of KELVIN, resamples\n"
    "the output's own calibration (its profile's 'vcgt', else the identity ramp) by them,\n"
    "and writes the ramp to the output's CRTC. 'ambrel outputs' shows what characterises\n"
    "each output; 'ambrel reset' puts the calibrations back. Outputs that share a CRTC\n"
    "(clones) get one ramp, from the primary's characterisation (else the first's), and\n"
    "that is said.\n"
    "\n"
    "With WAYLAND_DISPLAY set the compositor's own outputs are written: a wlroots\n"
    "compositor (sway, labwc, river, Hyprland) through its gamma control, which keeps a\n"
    "ramp only while the program that set it runs, so set then stays in the foreground\n"
    "until Ctrl-C or SIGTERM (exit 0; the compositor puts the calibration back, and a\n"
    "later set takes over from it); GNOME through colord.\n"
    "\n"
    "  KELVIN               1667 to 25000 (a K suffix allowed): the Planckian locus up to\n"
    "                       4000 K, the CIE daylight locus from 5000 K (6504 K is D65), and\n"
    "                       a blend of the two between. A white the output's primaries\n"
    "                       cannot make moves toward the output's own, and that is said.\n"
    "  --output NAME        this output only (given again: these outputs); default: every\n"
    "                       lit output\n"
    "  --profile NAME=FILE  characterise output NAME from FILE (any display profile)\n"
    "  --brightness B       scale the ramp by B, 0.1 to 1 (a ramp scale: black stays black,\n"
    "                       the backlight is not touched); default 1\n"
    "  --via ROUTE          randr: the CRTC's gamma over RandR; colord: a reading profile\n"
    "                       (the output's own, its 'vcgt' the ramp) in $XDG_DATA_HOME/icc\n"
    "                       made the display's default in colord, which the compositor\n"
    "                       applies (GNOME, Wayland included); auto (default): colord\n"
    "                       where colord has the output and mutter applies its profiles,\n"
    "                       else RandR. Through colord the ramp is read back (2 s), and\n"
    "                       another set or reset of the output is waited for (30 s at most)\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 written; 1 no display (DISPLAY unset, or the display does not answer),\n"
    "an X server that sent a malformed reply, a Wayland compositor no route reaches or one\n"
    "that went away while set held its ramps, an unknown output NAME, a FILE that cannot be\n"
    "read (nothing is written then), a CRTC that refused its ramp, a route that failed\n"
    "(colord not running, no device, refused; under auto RandR is tried then, and that is\n"
    "said), or another program that changed the display's default profile meanwhile; 2\n"
    "usage error (KELVIN or B out of range or not a number).\n";

const char kResetHelp[] =
    "usage: ambrel reset [--output NAME]... [--profile NAME=FILE]... [--json]\n"
    "\n"
    "Puts each output's own calibration back on its CRTC: its profile's 'vcgt', else the\n"
    "identity ramp (entry i = i x 256). The profile is found as 'ambrel outputs' shows.\n"
    "A wlroots compositor puts its outputs' calibration back itself when the program\n"
    "holding their ramps ends: reset says so, and names the ambrel that holds them.\n"
    "\n"
    "  --output NAME        this output only (given again: these outputs); default: every\n"
    "                       lit output\n"
    "  --profile NAME=FILE  output NAME's calibration from FILE\n"
    "  --via ROUTE          randr: the calibration onto the CRTC; colord: undo 'ambrel set'\n"
    "                       there (the display's earlier default back, our profile gone;\n"
    "                       nothing when there is nothing to undo); auto (default) as set\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 written; 1 no X display (DISPLAY unset, or the display does not answer),\n"
    "an X server that sent a malformed reply, an unknown output NAME or a FILE that cannot\n"
    "be read (nothing is written then), a CRTC that refused its ramp, or colord keeping our\n"
    "reading profile as the display's default (the next login would be warm again); 2 usage\n"
    "error.\n";

struct Written {
    bool ok = false;
    std::string why;
    OutputRoute route = OutputRoute::kRandr;
    std::string note;  // what the route did on the way (a fallback, nothing to undo)
};

// "randr" or "colord" when every output takes it, else "mixed".
std::string RoutesName(const std::vector<RoutePlan>& plans) {
    std::string name;
    for (const RoutePlan& p : plans) {
        const std::string one = OutputRouteName(p.route);
        if (name.empty()) name = one;
        if (name != one) return "mixed";
    }
    return name.empty() ? OutputRouteName(OutputRoute::kRandr) : name;
}

// Every chosen output is tried, so one CRTC's refusal leaves the others set;
// the failure names each output that was not written. kelvin 0: reset.
std::string WriteAll(const OutputSelection& selection, const std::vector<ColorRamp>& ramps,
                     const std::vector<RoutePlan>& plans, int kelvin, std::vector<Written>* written) {
    std::string failure;
    for (size_t i = 0; i < selection.outputs.size(); ++i) {
        Written w;
        w.route = plans[i].route;
        w.ok = kelvin > 0 ? WriteThroughRoute(plans[i], selection.outputs[i], ramps[i], kelvin, &w.note, &w.why)
                          : ResetThroughRoute(plans[i], selection.outputs[i], &w.note, &w.why);
        if (!w.ok) failure += (failure.empty() ? "" : "; ") + w.why;
        written->push_back(w);
    }
    return failure;
}

void WriteWrittenJson(JsonWriter& out, const Written& w) {
    out.String("route", OutputRouteName(w.route));
    if (w.note.empty()) {
        out.Null("routeNote");
    } else {
        out.String("routeNote", w.note);
    }
    out.Bool("written", w.ok);
    if (w.ok) {
        out.Null("writeError");
    } else {
        out.String("writeError", w.why);
    }
}

// The text form of an output's notes and what became of its write.
void PrintOutputOutcome(const std::vector<std::string>& notes, const Written& w) {
    for (const std::string& note : notes) PrintLine(stdout, "  note: " + note);
    PrintLine(stdout, std::string("  route: ") + OutputRouteName(w.route));
    if (!w.note.empty()) PrintLine(stdout, "  note: " + w.note);
    PrintLine(stdout, w.ok ? "  written" : "  not written: " + w.why);
}

std::vector<std::string> Notes(const ChosenOutput& chosen, const OutputRamp* ramp) {
    std::vector<std::string> notes;
    const std::string refusal = RefusalText(chosen.characterisation);
    if (!refusal.empty()) notes.push_back(refusal);
    const std::string sharing = SharingText(chosen);
    if (!sharing.empty()) notes.push_back(sharing);
    if (ramp != nullptr) {
        for (const std::string& note : RampNotes(chosen.characterisation, *ramp, "output")) notes.push_back(note);
    }
    return notes;
}

// Opens the display; on a compositor no route reaches, one line; on a
// wlroots compositor the display's hold first (an earlier set lets go), so
// that the gamma controls asked for next are ours.
void OpenForWrite(ScreenConnection& connection, const CommandLine& line, WaylandHold* hold) {
    // A name that is no name is a usage error, said before the display is opened.
    for (const std::string& text : line.Values(kOutputOption.name)) ParseOutputName(text);
    std::string why;
    if (!connection.Open(&why)) throw std::runtime_error(why);
    if (connection.kind() == SessionKind::kWaylandBare) {
        throw std::runtime_error("no route reaches the " + connection.DisplayText() + " yet: " +
                                 TerminalText(connection.missing()));
    }
    if (connection.kind() == SessionKind::kWlroots && hold != nullptr) {
        // From the hold on, a later set's SIGTERM asks this one to let go:
        // it must not end it half-way by the signal's default.
        BlockHoldSignals();
        if (!hold->Take(connection.name(), "set", true, &why)) throw std::runtime_error(TerminalText(why));
    }
}

bool HoldsWhileRunning(const std::vector<RoutePlan>& plans, const std::vector<Written>& written) {
    for (size_t i = 0; i < plans.size(); ++i) {
        if (written[i].ok && plans[i].way != nullptr && plans[i].way->LastsOnlyWhileRunning()) return true;
    }
    return false;
}

// The ramps stay while we do: in the foreground until SIGINT or SIGTERM,
// then each output let go (the compositor restores it).
int HoldRamps(ScreenConnection& connection, const OutputSelection& selection, bool json) {
    BlockHoldSignals();
    // With --json standard output holds the document alone.
    FILE* say = json ? stderr : stdout;
    PrintLine(say, "the compositor keeps these ramps while ambrel runs; Ctrl-C or SIGTERM puts the calibration back");
    // What was said of the writes is read while the ramps are held, not at the end.
    std::fflush(stdout);
    std::fflush(say);
    std::string why;
    const bool signalled = HoldUntilSignalled(connection, &why);
    for (const ChosenOutput& chosen : selection.outputs) connection.Release(chosen.output);
    if (signalled) return kExitSuccess;
    ReportError("set", TerminalText(why));
    return kExitFailed;
}

// A wlroots compositor restores an output when the client holding its
// ramps lets go: there is nothing to write, only that client to name.
int ResetOnWlroots(ScreenConnection& connection, bool json) {
    WaylandHolder holder;
    const bool held = FindWaylandHolder(connection.name(), &holder);
    const std::string text =
        "the compositor puts each output's calibration back when the program holding its ramps ends" +
        (held ? "; " + WaylandHolderText(holder) + " holds them now (Ctrl-C or SIGTERM ends it)"
              : std::string("; no ambrel holds them now"));
    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "reset");
        out.String("display", connection.name());
        out.String("route", OutputRouteName(OutputRoute::kWlroots));
        out.BeginArray("outputs");
        out.EndArray();
        if (held) {
            out.BeginObject("heldBy");
            out.Integer("pid", holder.pid);
            out.String("command", holder.command);
            out.EndObject();
        } else {
            out.Null("heldBy");
        }
        out.String("note", text);
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, connection.DisplayText() + ": " + text);
    }
    return kExitSuccess;
}

}  // namespace

int RunSet(int argc, char** argv, int first) {
    const CommandLine line =
        ParseCommandLine(argc, argv, first,
                         {{"--json", false}, kOutputOption, kProfileOption, {"--brightness", true},
                          kViaOption});
    if (line.Has("--help")) {
        std::fputs(kSetHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.empty()) {
        throw UsageError("missing KELVIN (a colour temperature, 1667 to 25000 K)");
    }
    LimitPositionals(line, 1);
    const int kelvin = ParseKelvin(line.positionals[0]);
    const double brightness = line.Has("--brightness") ? ParseBrightness(line.Value("--brightness")) : 1.0;
    const bool json = line.Has("--json");
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);

    const ViaChoice via = ParseVia(line);
    ScreenConnection connection(SessionFor(via));
    ColordDisplayProfiles displayProfiles;
    connection.SetProfileLookup([&displayProfiles](ScreenOutput* o) { displayProfiles.Fill(o); });
    WaylandHold hold;
    OpenForWrite(connection, line, &hold);
    // The outputs not named stay another program's to take meanwhile.
    std::vector<std::string> named;
    for (const std::string& text : line.Values(kOutputOption.name)) named.push_back(ParseOutputName(text));
    connection.KeepControlsOf(named);
    RoutePlanner planner(via, connection);
    const OutputSelection selection = SelectOutputs(connection, line, profiles, true, SelectionEntries::kEachCrtc);
    const std::vector<RoutePlan> plans = PlanRoutes(planner, selection);
    std::vector<OutputRamp> computed;
    std::vector<ColorRamp> ramps;
    for (const ChosenOutput& chosen : selection.outputs) {
        computed.push_back(ComputeOutputRamp(chosen.characterisation, kelvin, brightness));
        ramps.push_back(computed.back().ramp);
    }
    std::vector<Written> written;
    const std::string failure =
        WriteAll(selection, ramps, plans, kelvin, &written);

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "set");
        out.String("display", selection.display);
        out.String("route", RoutesName(plans));
        out.Integer("kelvin", kelvin);
        out.Number("brightness", brightness);
        out.BeginArray("outputs");
        for (size_t i = 0; i < selection.outputs.size(); ++i) {
            const OutputRamp& r = computed[i];
            out.BeginObject();
            WriteOutputFieldsJson(out, selection.outputs[i]);
            WriteRampTargetJson(out, r);
            out.StringList("notes", Notes(selection.outputs[i], &r));
            WriteWrittenJson(out, written[i]);
            out.EndObject();
        }
        out.EndArray();
        WriteErrorJson(out, failure.empty() ? Failure{} : Failure{"write", failure});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, Formatted("%s: %d K, brightness %g", selection.displayText.c_str(), kelvin, brightness));
        for (size_t i = 0; i < selection.outputs.size(); ++i) {
            const OutputRamp& r = computed[i];
            PrintLine(stdout, OutputHeading(selection.outputs[i].output));
            PrintLine(stdout, "  profile: " + ProfileText(selection.outputs[i].characterisation));
            PrintLine(stdout, TargetLine(r));
            PrintLine(stdout, GainsLine(r));
            PrintOutputOutcome(Notes(selection.outputs[i], &r), written[i]);
        }
    }
    if (!failure.empty()) ReportError("set", TerminalText(failure));
    if (HoldsWhileRunning(plans, written)) {
        const int held = HoldRamps(connection, selection, json);
        if (held != kExitSuccess) return held;
    }
    return failure.empty() ? kExitSuccess : kExitFailed;
}

int RunReset(int argc, char** argv, int first) {
    const CommandLine line =
        ParseCommandLine(argc, argv, first, {{"--json", false}, kOutputOption, kProfileOption, kViaOption});
    if (line.Has("--help")) {
        std::fputs(kResetHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const bool json = line.Has("--json");
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);

    const ViaChoice via = ParseVia(line);
    ScreenConnection connection(SessionFor(via));
    OpenForWrite(connection, line, nullptr);
    if (connection.kind() == SessionKind::kWlroots) return ResetOnWlroots(connection, json);
    RoutePlanner planner(via, connection);
    const OutputSelection selection = SelectOutputs(connection, line, profiles, true, SelectionEntries::kEachCrtc);
    const std::vector<RoutePlan> plans = PlanRoutes(planner, selection);
    std::vector<ColorRamp> ramps;
    for (const ChosenOutput& chosen : selection.outputs) ramps.push_back(chosen.characterisation.calibration);
    std::vector<Written> written;
    const std::string failure = WriteAll(selection, ramps, plans, 0, &written);

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "reset");
        out.String("display", selection.display);
        out.String("route", RoutesName(plans));
        out.BeginArray("outputs");
        for (size_t i = 0; i < selection.outputs.size(); ++i) {
            out.BeginObject();
            WriteOutputFieldsJson(out, selection.outputs[i]);
            out.String("calibration", selection.outputs[i].characterisation.hasVcgt ? "vcgt" : "identity");
            out.StringList("notes", Notes(selection.outputs[i], nullptr));
            WriteWrittenJson(out, written[i]);
            out.EndObject();
        }
        out.EndArray();
        WriteErrorJson(out, failure.empty() ? Failure{} : Failure{"write", failure});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, selection.displayText + ": each output's own calibration");
        for (size_t i = 0; i < selection.outputs.size(); ++i) {
            const OutputCharacterisation& c = selection.outputs[i].characterisation;
            PrintLine(stdout, OutputHeading(selection.outputs[i].output));
            PrintLine(stdout, "  calibration: " + (c.hasVcgt ? "the 'vcgt' of " + c.origin : "the identity ramp"));
            PrintOutputOutcome(Notes(selection.outputs[i], nullptr), written[i]);
        }
    }
    if (!failure.empty()) {
        ReportError("reset", TerminalText(failure));
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
