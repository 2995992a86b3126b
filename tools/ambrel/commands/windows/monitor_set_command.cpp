// ambrel.exe set and reset: a colour temperature on each monitor, solved on
// its own primaries over its own calibration as the Linux tool solves it,
// and each monitor's calibration put back; each ramp fitted into the range
// Windows takes unless that limit is lifted, and read back.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "cli/value_parsers.h"
#include "commands/windows/command_report.h"
#include "commands/windows/monitor_choice.h"
#include "commands/windows/monitor_writes.h"
#include "commands/windows/range_limit.h"
#include "commands/windows/windows_commands.h"
#include "screen/characterisation_json.h"
#include "screen/characterisation_text.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {
namespace {

const char kSetHelp[] =
    "usage: ambrel set KELVIN [--output NAME]... [--profile NAME=FILE]... [--brightness B]\n"
    "                  [--json]\n"
    "\n"
    "Puts a colour temperature on the desktop's monitors: for each, the engine solves on\n"
    "the monitor's own primaries the gains that move its white to the white of KELVIN,\n"
    "resamples the monitor's own calibration (its profile's 'vcgt', else the identity\n"
    "ramp) by them, and sets the ramp on the monitor's device context, reading it back.\n"
    "'ambrel outputs' shows what characterises each monitor; 'ambrel reset' puts the\n"
    "calibrations back.\n"
    "\n"
    "Unless GdiIcmGammaRange (HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM) is\n"
    "256, Windows takes only ramps near the identity: a ramp beyond that range is set as\n"
    "the nearest one within it, on the way from the calibration to the one asked, and one\n"
    "line says so; 'ambrel unlock-range' lifts the limit.\n"
    "\n"
    "  KELVIN               1667 to 25000 (a K suffix allowed)\n"
    "  --output NAME        this monitor only (given again: these monitors); default: every\n"
    "                       monitor\n"
    "  --profile NAME=FILE  characterise monitor NAME from FILE (any display profile)\n"
    "  --brightness B       scale the ramp by B, 0.1 to 1; default 1\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 set; 1 the monitors cannot be listed, an unknown NAME, a FILE that\n"
    "cannot be read (nothing is set then), or a monitor that refused its ramp or holds\n"
    "another after the set (named); 2 usage error.\n";

const char kResetHelp[] =
    "usage: ambrel reset [--output NAME]... [--profile NAME=FILE]... [--json]\n"
    "\n"
    "Puts each monitor's own calibration back on its device context: its profile's 'vcgt',\n"
    "else the identity ramp (entry i = i x 256), read back after the set.\n"
    "\n"
    "  --output NAME        this monitor only (given again: these monitors)\n"
    "  --profile NAME=FILE  monitor NAME's calibration from FILE\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 set; 1 the monitors cannot be listed, an unknown NAME, a FILE that\n"
    "cannot be read, or a monitor that refused its ramp; 2 usage error.\n";

std::vector<std::string> Notes(const ChosenMonitor& chosen, const OutputRamp* ramp) {
    std::vector<std::string> notes;
    const std::string refusal = MonitorRefusalText(chosen);
    if (!refusal.empty()) notes.push_back(refusal);
    if (ramp != nullptr) {
        for (const std::string& note : RampNotes(chosen.characterisation, *ramp, "monitor")) notes.push_back(note);
    }
    return notes;
}

void WriteWrittenJson(JsonWriter& out, const MonitorWrite& w) {
    out.String("route", "gdi");
    out.Bool("written", w.ok);
    if (w.ok) {
        out.Null("writeError");
    } else {
        out.String("writeError", w.why);
    }
}

void PrintOutcome(const std::vector<std::string>& notes, const MonitorWrite& w) {
    for (const std::string& note : notes) PrintLine(stdout, "  note: " + note);
    PrintLine(stdout, "  route: gdi");
    PrintLine(stdout, w.ok ? "  written" : "  not written: " + w.why);
}

// The ramps fitted to the limit, and the one line about them.
std::vector<ColorRamp> Fitted(const RangeLimit& limit, const std::vector<ChosenMonitor>& monitors,
                              const std::vector<ColorRamp>& asked, const std::string& askedText,
                              std::vector<RangeFit>* fits, std::string* line) {
    std::vector<ColorRamp> ramps;
    std::vector<FittedMonitor> fitted;
    for (size_t i = 0; i < monitors.size(); ++i) {
        fits->push_back(FitForLimit(limit, asked[i], monitors[i].characterisation.calibration));
        ramps.push_back(fits->back().ramp);
        fitted.push_back({monitors[i].monitor.device, fits->back()});
    }
    *line = RangeFitLine(askedText, fitted);
    return ramps;
}

}  // namespace

int RunMonitorSet(int argc, char** argv, int first) {
    const CommandLine line =
        ParseCommandLine(argc, argv, first,
                         {{"--json", false}, {"--output", true, true}, {"--profile", true, true}, {"--brightness", true}});
    if (line.Has("--help")) {
        std::fputs(kSetHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.empty()) throw UsageError("missing KELVIN (a colour temperature, 1667 to 25000 K)");
    LimitPositionals(line, 1);
    const int kelvin = ParseKelvin(line.positionals[0]);
    const double brightness = line.Has("--brightness") ? ParseBrightness(line.Value("--brightness")) : 1.0;
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);
    const std::vector<ChosenMonitor> monitors = SelectMonitors(line, profiles, true);

    std::vector<OutputRamp> computed;
    std::vector<ColorRamp> asked;
    for (const ChosenMonitor& m : monitors) {
        computed.push_back(ComputeOutputRamp(m.characterisation, kelvin, brightness));
        asked.push_back(computed.back().ramp);
    }
    const RangeLimit limit = CurrentRangeLimit();
    std::vector<RangeFit> fits;
    std::string rangeLine;
    const std::vector<ColorRamp> ramps =
        Fitted(limit, monitors, asked, Formatted("%d K at brightness %g", kelvin, brightness), &fits, &rangeLine);
    std::vector<MonitorWrite> written;
    const std::string failure = WriteMonitorRamps(monitors, ramps, &written);

    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "set");
        out.String("display", "gdi");
        out.String("route", "gdi");
        out.Integer("kelvin", kelvin);
        out.Number("brightness", brightness);
        WriteRangeLimitJson(out, limit, rangeLine);
        out.BeginArray("outputs");
        for (size_t i = 0; i < monitors.size(); ++i) {
            const OutputRamp& r = computed[i];
            out.BeginObject();
            WriteMonitorFieldsJson(out, monitors[i]);
            WriteRampTargetJson(out, r);
            WriteRangeFitJson(out, fits[i]);
            out.StringList("notes", Notes(monitors[i], &r));
            WriteWrittenJson(out, written[i]);
            out.EndObject();
        }
        out.EndArray();
        WriteErrorJson(out, {failure.empty() ? "" : "write", failure});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, Formatted("Windows desktop: %d K, brightness %g", kelvin, brightness));
        for (size_t i = 0; i < monitors.size(); ++i) {
            const OutputRamp& r = computed[i];
            PrintLine(stdout, MonitorHeading(monitors[i]));
            PrintLine(stdout, "  profile: " + MonitorProfileText(monitors[i]));
            PrintLine(stdout, TargetLine(r));
            PrintLine(stdout, GainsLine(r));
            PrintOutcome(Notes(monitors[i], &r), written[i]);
        }
        if (!rangeLine.empty()) PrintLine(stdout, "note: " + rangeLine);
    }
    if (!failure.empty()) {
        SayFailure("set", failure);
        return kExitFailed;
    }
    return kExitSuccess;
}

int RunMonitorReset(int argc, char** argv, int first) {
    const CommandLine line =
        ParseCommandLine(argc, argv, first, {{"--json", false}, {"--output", true, true}, {"--profile", true, true}});
    if (line.Has("--help")) {
        std::fputs(kResetHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);
    const std::vector<ChosenMonitor> monitors = SelectMonitors(line, profiles, true);
    std::vector<ColorRamp> asked;
    for (const ChosenMonitor& m : monitors) asked.push_back(m.characterisation.calibration);
    const RangeLimit limit = CurrentRangeLimit();
    std::vector<RangeFit> fits;
    std::string rangeLine;
    const std::vector<ColorRamp> ramps = Fitted(limit, monitors, asked, "the calibration", &fits, &rangeLine);
    std::vector<MonitorWrite> written;
    const std::string failure = WriteMonitorRamps(monitors, ramps, &written);

    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "reset");
        out.String("display", "gdi");
        out.String("route", "gdi");
        WriteRangeLimitJson(out, limit, rangeLine);
        out.BeginArray("outputs");
        for (size_t i = 0; i < monitors.size(); ++i) {
            out.BeginObject();
            WriteMonitorFieldsJson(out, monitors[i]);
            out.String("calibration", monitors[i].characterisation.hasVcgt ? "vcgt" : "identity");
            WriteRangeFitJson(out, fits[i]);
            out.StringList("notes", Notes(monitors[i], nullptr));
            WriteWrittenJson(out, written[i]);
            out.EndObject();
        }
        out.EndArray();
        WriteErrorJson(out, {failure.empty() ? "" : "write", failure});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, "Windows desktop: each monitor's own calibration");
        for (size_t i = 0; i < monitors.size(); ++i) {
            const OutputCharacterisation& c = monitors[i].characterisation;
            PrintLine(stdout, MonitorHeading(monitors[i]));
            PrintLine(stdout, "  calibration: " + (c.hasVcgt ? "the 'vcgt' of " + c.origin : "the identity ramp"));
            PrintOutcome(Notes(monitors[i], nullptr), written[i]);
        }
        if (!rangeLine.empty()) PrintLine(stdout, "note: " + rangeLine);
    }
    if (!failure.empty()) {
        SayFailure("reset", failure);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
