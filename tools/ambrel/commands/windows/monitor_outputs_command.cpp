// ambrel.exe outputs: the desktop's monitors and what characterises each.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "commands/windows/command_report.h"
#include "commands/windows/monitor_choice.h"
#include "commands/windows/windows_commands.h"
#include "screen/characterisation_text.h"

namespace ambrel_tool {
namespace {

const char kHelp[] =
    "usage: ambrel outputs [--profile NAME=FILE]... [--json]\n"
    "\n"
    "Lists the desktop's monitors by their GDI names (\\\\.\\DISPLAY1, the names --output and\n"
    "--profile take): gamma size, whether it is the primary monitor, where its\n"
    "characterisation comes from and its white (x, y and the engine's estimate of its\n"
    "colour temperature).\n"
    "\n"
    "The characterisation of a monitor is the first of: the file --profile gives for it;\n"
    "the default profile Windows associates with the monitor for the user, then for the\n"
    "whole system; the profile GDI names for the monitor's device context; the built-in\n"
    "sRGB defaults. A profile that cannot characterise is named with the reason, and\n"
    "the next source stands in for it. Every monitor takes the gdi route: its own device\n"
    "context's gamma ramp.\n"
    "\n"
    "  --profile NAME=FILE  characterise monitor NAME from FILE\n"
    "  --json               one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 listed; 1 the monitors cannot be listed, an unknown NAME, or a FILE\n"
    "that cannot be read; 2 usage error.\n";

}  // namespace

int RunMonitorOutputs(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}, {"--profile", true, true}});
    if (line.Has("--help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const std::vector<ProfileOption> profiles = ReadProfileOptions(line);
    const std::vector<ChosenMonitor> monitors = SelectMonitors(line, profiles, false);
    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "outputs");
        out.String("display", "gdi");
        out.BeginArray("outputs");
        for (const ChosenMonitor& m : monitors) {
            out.BeginObject();
            WriteMonitorFieldsJson(out, m);
            out.String("route", "gdi");
            out.EndObject();
        }
        out.EndArray();
        WriteErrorJson(out, {});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintLine(stdout, "Windows desktop: " + std::to_string(monitors.size()) + " monitor" +
                          (monitors.size() == 1 ? "" : "s"));
    for (const ChosenMonitor& m : monitors) {
        const OutputCharacterisation& c = m.characterisation;
        PrintLine(stdout, MonitorHeading(m));
        PrintLine(stdout, "  route: gdi");
        PrintLine(stdout, "  profile: " + MonitorProfileText(m));
        const std::string refusal = MonitorRefusalText(m);
        if (!refusal.empty()) PrintLine(stdout, "  note: " + refusal);
        PrintLine(stdout, WhiteLine(c));
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
