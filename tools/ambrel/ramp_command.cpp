// ambrel ramp: the ramp the library computes, as a table, CSV, JSON or a plot.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "console_capture.h"
#include "context_report.h"
#include "context_session.h"
#include "json_writer.h"
#include "plot_cairo.h"
#include "preset_gains.h"

namespace ambrel_tool {
namespace {

const char kRampHelp[] =
    "usage: ambrel ramp [PATH] (--strength S | --boost-warm | --boost-neutral | --preset MODE)\n"
    "                   [--absolute] [--csv | --json] [--plot FILE]\n"
    "\n"
    "Computes a ramp from the panel's own baseRamp without sending anything to the display\n"
    "and prints its 256 levels.\n"
    "\n"
    "  PATH             a folder holding the panel's profile, or a profile file; none: the\n"
    "                   built-in defaults\n"
    "  --strength S     CCTAPI command 2: blend by S, 0.5 fully warm, 1.0 neutral, 1.5 fully\n"
    "                   cool (the library refuses values outside 0.5..1.5)\n"
    "  --boost-warm     CCTAPI command 3: a warm white brightened by 5 %\n"
    "  --boost-neutral  CCTAPI command 4: the neutral white brightened by 10 %\n"
    "  --preset MODE    a reading preset's ramp: neutral (0), mild (1), strong (2 or any other\n"
    "                   number); the gains are computed by the tool as the library's presets\n"
    "                   solve them (ambrel preset sends one)\n"
    "  --absolute       prepare the gains for the absolute targets first (CCTAPI command 1)\n"
    "  --csv            level,red,green,blue lines only (library lines go to standard error)\n"
    "  --plot FILE      write the three output curves over baseRamp (PNG or SVG by the\n"
    "                   extension, 800 x 600)\n"
    "  --json           one JSON document on standard output\n"
    "\n"
    "Lines the library prints appear as 'library: ...' (in JSON: \"console\").\n"
    "Exit codes: 0 computed, 1 refused by the library (for example a strength out of range),\n"
    "no context, or the plot could not be written, 2 usage error.\n";

struct RampRequest {
    std::string operation;  // "strength", "boost-warm", "boost-neutral" or "preset"
    double strength = 0;
    int presetMode = 0;
};

RampRequest RequestOf(const CommandLine& line) {
    RampRequest request;
    int chosen = 0;
    if (line.Has("--strength")) {
        request.operation = "strength";
        request.strength = ParseNumber(line.Value("--strength"), "strength");
        ++chosen;
    }
    if (line.Has("--boost-warm")) {
        request.operation = "boost-warm";
        ++chosen;
    }
    if (line.Has("--boost-neutral")) {
        request.operation = "boost-neutral";
        ++chosen;
    }
    if (line.Has("--preset")) {
        request.operation = "preset";
        request.presetMode = ParsePresetMode(line.Value("--preset"));
        ++chosen;
    }
    if (chosen != 1) {
        throw UsageError("give exactly one of --strength, --boost-warm, --boost-neutral, --preset");
    }
    return request;
}

int CommandOf(const std::string& operation) {
    if (operation == "strength") return 2;
    if (operation == "boost-warm") return 3;
    if (operation == "boost-neutral") return 4;
    return -1;
}

void PrintTable(const ColorRamp& ramp, bool csv) {
    std::printf(csv ? "level,red,green,blue\n" : "level    red  green   blue\n");
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        std::printf(csv ? "%d,%u,%u,%u\n" : "%5d %6u %6u %6u\n", i, ramp.plane[0][i],
                    ramp.plane[1][i], ramp.plane[2][i]);
    }
}

}  // namespace

int RunRamp(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(
        argc, argv, first,
        {{"--json", false}, {"--csv", false}, {"--absolute", false}, {"--plot", true},
         {"--strength", true}, {"--boost-warm", false}, {"--boost-neutral", false},
         {"--preset", true}});
    if (line.Has("--help")) {
        std::fputs(kRampHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 1);
    const RampRequest request = RequestOf(line);
    const bool json = line.Has("--json");
    const bool csv = line.Has("--csv");
    if (json && csv) throw UsageError("--csv and --json exclude each other");
    const bool absolute = line.Has("--absolute");
    const std::string path = line.positionals.empty() ? std::string() : line.positionals[0];
    const std::string plotPath = line.Has("--plot") ? line.Value("--plot") : std::string();
    if (!plotPath.empty()) PlotFormatOf(plotPath);

    ConsoleCapture capture;
    ContextSession session(path);
    DisplayColorContext* c = session.context();
    if (c == nullptr) {
        capture.Finish();
        ReportError("ramp", "no context could be opened");
        return kExitFailed;
    }
    int32_t prepared = 0;
    if (absolute) {
        c->absoluteTargets = 1;
        prepared = CCTAPI(1, c);
    }
    const int command = CommandOf(request.operation);
    int32_t result = 0;
    PresetRamp preset{};
    if (command > 0) {
        if (command == 2) c->strength = request.strength;
        result = CCTAPI(command, c);
    } else {
        preset = ComputePresetRamp(*c, request.presetMode);
        c->outputRamp = preset.ramp;
    }
    const int32_t flags = c->statusFlags | (preset.targetOutsideGamut ? TargetOutsideGamut : 0);
    const std::vector<std::string> console = capture.Finish();

    std::string failure;
    if (prepared != 0) {
        failure = "CCTAPI command 1 refused the colorimetry (a component is not positive)";
    } else if (result != 0) {
        failure = command == 2 ? "CCTAPI command 2 refused strength " + line.Value("--strength") +
                                     " (it must lie in 0.5..1.5); no ramp was computed"
                               : "CCTAPI command " + std::to_string(command) + " gave " +
                                     std::to_string(result);
    }
    std::string plotError;
    if (failure.empty() && !plotPath.empty()) {
        std::string title = "ambrel ramp " + request.operation;
        if (command == 2) title += " " + line.Value("--strength");
        if (command < 0) title += std::string(" ") + PresetName(request.presetMode);
        if (absolute) title += ", absolute targets";
        plotError = WriteRampPlot(plotPath, title, c->baseRamp, c->outputRamp);
    }

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "ramp");
        WriteSourceJson(out, path, session);
        out.String("operation", request.operation);
        if (command > 0) {
            out.Integer("cctapiCommand", command);
        } else {
            out.Null("cctapiCommand");
        }
        if (command == 2) out.Number("strength", request.strength);
        out.Bool("absoluteTargets", absolute);
        out.Integer("result", prepared != 0 ? prepared : result);
        if (command < 0) {
            out.BeginObject("preset");
            out.Integer("mode", preset.mode);
            out.String("name", PresetName(preset.mode));
            out.Xy("target", preset.target);
            out.Bool("targetOutsideGamut", preset.targetOutsideGamut);
            out.Gains("gains", preset.gains);
            out.Integer("level", preset.level);
            out.EndObject();
        }
        WriteWarningsJson(out, flags);
        out.StringList("console", console);
        out.Ramp("baseRamp", c->baseRamp);
        if (failure.empty()) {
            out.Ramp("outputRamp", c->outputRamp);
        } else {
            out.Null("outputRamp");
        }
        if (plotPath.empty() || !plotError.empty() || !failure.empty()) {
            out.Null("plot");
        } else {
            out.String("plot", plotPath);
        }
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else if (csv) {
        for (const std::string& l : console) std::fprintf(stderr, "library: %s\n", l.c_str());
        if (failure.empty()) PrintTable(c->outputRamp, true);
    } else {
        PrintConsoleLines(console);
        PrintSource(session);
        if (failure.empty()) {
            if (command < 0) {
                std::printf("preset %s (mode %d): target x %.6f y %.6f%s, level %d\n",
                            PresetName(preset.mode), preset.mode, preset.target.x, preset.target.y,
                            preset.targetOutsideGamut ? " (outside the primaries; panel white)" : "",
                            preset.level);
                std::printf("gains (computed by the tool; nothing sent): %.6f  %.6f  %.6f\n",
                            preset.gains.red, preset.gains.green, preset.gains.blue);
            } else {
                std::printf("outputRamp of CCTAPI command %d%s\n", command,
                            absolute ? " (absolute targets)" : "");
            }
            PrintWarnings(flags);
            if (!plotPath.empty() && plotError.empty()) std::printf("plot: %s\n", plotPath.c_str());
            PrintTable(c->outputRamp, false);
        }
    }
    if (!failure.empty()) {
        ReportError("ramp", failure);
        return kExitFailed;
    }
    if (!plotError.empty()) {
        ReportError("ramp", plotError);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
