// ambrel ramp: the ramp the library computes, as a table, CSV, JSON or a plot.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "cli/console_capture.h"
#include "report/context_report.h"
#include "report/context_session.h"
#include "cli/json_writer.h"
#include "plot/plot_cairo.h"
#include "screen/icc_export.h"
#include "cli/result_words.h"
#include "report/solved_targets.h"

namespace ambrel_tool {
namespace {

const char kRampHelp[] =
    "usage: ambrel ramp [PATH] (--strength S | --boost-warm | --boost-neutral | --preset MODE)\n"
    "                   [--absolute] [--as-sent] [--csv | --json] [--plot FILE]\n"
    "                   [--export-icc FILE]\n"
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
    "                   number), computed by the library's own preset code without sending it\n"
    "                   (ambrel preset sends one)\n"
    "  --absolute       prepare the gains for the absolute targets first (CCTAPI command 1)\n"
    "  --as-sent        the ramp as the driver path sends it: each entry's high byte only\n"
    "                   (ambrel preset sends outputRamp & 0xFF00); without it, the 16-bit\n"
    "                   levels the library computes\n"
    "  --csv            level,red,green,blue lines only (library lines go to standard error)\n"
    "  --plot FILE      write the three output curves over baseRamp (PNG or SVG by the\n"
    "                   extension, 800 x 600)\n"
    "  --export-icc FILE\n"
    "                   write the panel as an ICC display profile (primaries and white from\n"
    "                   the context, gamma 2.2) whose 'vcgt' holds the ramp: assign it to the\n"
    "                   display (colormgr device-add-profile, or the desktop's colour\n"
    "                   settings) and a colour-managed desktop puts the ramp on the screen\n"
    "  --json           one JSON document on standard output\n"
    "\n"
    "Lines the library prints appear as 'library: ...' (in JSON: \"console\"). The library\n"
    "takes only the maker's profiles: for another maker's display profile a note says so\n"
    "and the ramp is computed as set and run characterise an output with it.\n"
    "Exit codes: 0 computed; 1 PATH gave no usable profile (the reason on standard error),\n"
    "the library refused (a strength outside 0.5..1.5, or gains it cannot use), or the plot\n"
    "or profile could not be written; 2 usage error (a strength that is not a finite number).\n";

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
    if (operation == "strength") return AMBREL_COMMAND_BLEND_RAMP;
    if (operation == "boost-warm") return AMBREL_COMMAND_BOOSTED_WARM;
    if (operation == "boost-neutral") return AMBREL_COMMAND_BOOSTED_NEUTRAL;
    return -1;
}

// What the ramp is, in a few words: the profile's 'desc'.
std::string RampDescription(const ContextSession& session, const RampRequest& request,
                            const std::string& strengthText, bool absolute) {
    std::string panel = "built-in sRGB defaults";
    if (session.source() != AMBREL_SOURCE_DEFAULTS || session.describesOtherMaker()) {
        std::string name = session.describesOtherMaker() ? session.outputsProfile().file : session.path();
        if (session.source() == AMBREL_SOURCE_FOLDER && !session.folder().baseName.empty()) {
            name = session.folder().baseName;
        }
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
        panel = name;
    }
    std::string ramp;
    if (request.operation == "strength") {
        const char* side = request.strength < 1.0 ? "warm" : (request.strength > 1.0 ? "cool" : "neutral");
        ramp = std::string(side) + " " + strengthText;
    } else if (request.operation == "boost-warm") {
        ramp = "warm, brightened 5 %";
    } else if (request.operation == "boost-neutral") {
        ramp = "neutral, brightened 10 %";
    } else {
        ramp = std::string(PresetName(request.presetMode)) + " reading preset";
    }
    return panel + ", " + ramp + (absolute ? ", absolute targets" : "");
}

// What the driver interface keeps of a ramp: the high byte of each entry.
ColorRamp AsSent(const ColorRamp& ramp) {
    ColorRamp sent = ramp;
    for (auto& plane : sent.plane) {
        for (uint16_t& entry : plane) entry = static_cast<uint16_t>(entry & 0xFF00);
    }
    return sent;
}

// Levels from the top down that hold the plane's top entry.
int TopRun(const uint16_t* plane) {
    int run = 1;
    while (run < AMBREL_RAMP_LEVELS && plane[AMBREL_RAMP_LEVELS - 1 - run] == plane[AMBREL_RAMP_LEVELS - 1]) {
        ++run;
    }
    return run;
}

// Per plane, how many input levels reach the top entry where baseRamp
// itself keeps them apart: the highlights a brightened ramp clips; 0 when none.
std::array<int, AMBREL_RAMP_PLANES> ClippedLevels(const ColorRamp& base, const ColorRamp& ramp) {
    std::array<int, AMBREL_RAMP_PLANES> clipped{};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        const int run = TopRun(ramp.plane[c]);
        if (run > TopRun(base.plane[c]) && ramp.plane[c][AMBREL_RAMP_LEVELS - 1] == base.plane[c][AMBREL_RAMP_LEVELS - 1]) {
            clipped[c] = run;
        }
    }
    return clipped;
}

std::string ClippingText(const std::array<int, AMBREL_RAMP_PLANES>& clipped) {
    if (clipped[0] == 0 && clipped[1] == 0 && clipped[2] == 0) return std::string();
    return "highlights clip: the top " + std::to_string(clipped[0]) + " input levels of red, " +
           std::to_string(clipped[1]) + " of green and " + std::to_string(clipped[2]) +
           " of blue all give the panel's top entry";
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
         {"--export-icc", true}, {"--strength", true}, {"--boost-warm", false},
         {"--boost-neutral", false}, {"--preset", true}, {"--as-sent", false}});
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
    const std::string iccPath = line.Has("--export-icc") ? line.Value("--export-icc") : std::string();
    if (line.Has("--export-icc") && iccPath.empty()) throw UsageError("--export-icc needs a file name");
    const std::string strengthText = line.Has("--strength") ? line.Value("--strength") : std::string();

    ConsoleCapture capture;
    ContextSession session(path, OtherMakers::kDescribe);
    DisplayColorContext* c = session.context();
    Failure failure = session.failure();
    const int command = CommandOf(request.operation);
    int32_t prepared = AMBREL_OK;
    int32_t result = AMBREL_OK;
    // The bits of the gain preparation whose lines the library printed (at
    // Ambrel_Open, or CCTAPI command 1 for --absolute): the command's own
    // statusFlags are cleared first, and the warnings must not deny the lines.
    int32_t preparationFlags = 0;
    PresetRamp preset;
    std::vector<std::string> console;
    if (failure.empty()) {
        if (absolute) {
            c->absoluteTargets = 1;
            prepared = CCTAPI(AMBREL_COMMAND_PREPARE_GAINS, c);
        } else {
            // The same gains again, for the bits; its lines repeat the open's.
            ConsoleCapture repeated;
            CCTAPI(AMBREL_COMMAND_PREPARE_GAINS, c);
            repeated.Finish();
        }
        preparationFlags = c->statusFlags;
        if (prepared != AMBREL_OK) {
            failure = {"refused", "the library refuses this colorimetry: CCTAPI command 1 gave " +
                                      std::to_string(prepared) + " (" + kRefusedColorimetry + ")"};
        } else if (command > 0) {
            if (command == AMBREL_COMMAND_BLEND_RAMP) c->strength = request.strength;
            result = CCTAPI(command, c);
            if (result != AMBREL_OK) {
                const bool inRange = request.strength >= 0.5 && request.strength <= 1.5;
                failure = {"refused",
                           command == AMBREL_COMMAND_BLEND_RAMP && !inRange
                               ? "CCTAPI command 2 refused strength " + strengthText +
                                     " (it must lie in 0.5..1.5); no ramp was computed"
                               : "CCTAPI command " + std::to_string(command) + " gave " +
                                     std::to_string(result) + ": " + kUnusableGains};
            }
        } else {
            preset = ComputePresetRamp(*c, request.presetMode);
            // Ambrel_Setting refuses such a preset and sends nothing.
            if (preset.refused) {
                failure = {"refused", std::string("the ") + PresetName(preset.mode) +
                                          " preset's gains are not all finite and positive for "
                                          "this colorimetry"};
            }
        }
    }
    console = capture.Finish();
    console.insert(console.end(), preset.console.begin(), preset.console.end());
    if (!failure.empty()) {
        // No CSV follows, so the library's lines may go to standard output
        // and standard error keeps the one line of the failure.
        if (json) {
            WriteFailureJson("ramp", session, failure);
        } else {
            PrintConsoleLines(console);
        }
        ReportError("ramp", failure.message);
        return kExitFailed;
    }
    const ColorRamp& computed = command > 0 ? c->outputRamp : preset.ramp;
    const bool asSent = line.Has("--as-sent");
    const ColorRamp output = asSent ? AsSent(computed) : computed;
    const std::array<int, AMBREL_RAMP_PLANES> clipped = ClippedLevels(c->baseRamp, computed);
    const int32_t flags = command > 0 ? c->statusFlags
                                      : (preset.targetOutsideGamut ? TargetOutsideGamut : 0);

    std::string plotError;
    if (!plotPath.empty()) {
        std::string title = "ambrel ramp " + request.operation;
        if (command == AMBREL_COMMAND_BLEND_RAMP) title += " " + strengthText;
        if (command < 0) title += std::string(" ") + PresetName(request.presetMode);
        if (absolute) title += ", absolute targets";
        plotError = WriteRampPlot(plotPath, title, c->baseRamp, output);
    }
    const std::string description = RampDescription(session, request, strengthText, absolute);
    std::string iccError;
    if (!iccPath.empty()) iccError = ExportDisplayProfile(iccPath, *c, output, description);
    Failure written;
    if (!plotError.empty()) written = {"plot", plotError};
    if (!iccError.empty()) written = {"export", iccError};

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "ramp");
        WriteSourceJson(out, session);
        out.String("operation", request.operation);
        if (command > 0) {
            out.Integer("cctapiCommand", command);
        } else {
            out.Null("cctapiCommand");
        }
        if (command == AMBREL_COMMAND_BLEND_RAMP) out.Number("strength", request.strength);
        out.Bool("absoluteTargets", absolute);
        out.Integer("result", result);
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
        out.Integer("preparationStatusFlags", preparationFlags);
        out.StringList("console", console);
        out.Ramp("baseRamp", c->baseRamp);
        out.Ramp("outputRamp", computed);
        out.Bool("asSent", asSent);
        if (asSent) out.Ramp("sentRamp", output);
        out.BeginObject("clippedLevels");
        out.Integer("red", clipped[0]);
        out.Integer("green", clipped[1]);
        out.Integer("blue", clipped[2]);
        out.EndObject();
        if (plotPath.empty() || !plotError.empty()) {
            out.Null("plot");
        } else {
            out.String("plot", plotPath);
        }
        if (iccPath.empty() || !iccError.empty()) {
            out.Null("exportIcc");
        } else {
            out.BeginObject("exportIcc");
            out.String("path", iccPath);
            out.String("description", description);
            out.EndObject();
        }
        WriteErrorJson(out, written);
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else if (csv) {
        for (const std::string& l : console) std::fprintf(stderr, "library: %s\n", l.c_str());
        if (session.describesOtherMaker()) {
            std::fprintf(stderr, "note: %s\n", OtherMakerNote(session.outputsProfile()).c_str());
        }
        PrintTable(output, true);
    } else {
        PrintConsoleLines(console);
        PrintSource(session);
        if (command < 0) {
            std::printf("preset %s (mode %d): target x %.6f y %.6f%s, level %d\n",
                        PresetName(preset.mode), preset.mode, preset.target.x, preset.target.y,
                        preset.targetOutsideGamut ? " (outside the primaries; panel white)" : "",
                        preset.level);
            std::printf("gains (the library's preset code; nothing sent): %.6f  %.6f  %.6f\n",
                        preset.gains.red, preset.gains.green, preset.gains.blue);
        } else {
            std::printf("outputRamp of CCTAPI command %d%s\n", command,
                        absolute ? " (absolute targets)" : "");
        }
        PrintWarnings(flags, preparationFlags);
        const std::string clipping = ClippingText(clipped);
        if (!clipping.empty()) std::printf("%s\n", clipping.c_str());
        std::printf(asSent ? "levels as the driver path sends them: each entry's high byte "
                             "(outputRamp & 0xFF00, as ambrel preset sends)\n"
                           : "levels in 16 bits as the library computes them (the driver path "
                             "sends each entry's high byte only: --as-sent shows those)\n");
        if (!plotPath.empty() && plotError.empty()) std::printf("plot: %s\n", plotPath.c_str());
        if (!iccPath.empty() && iccError.empty()) {
            std::printf("display profile: %s (\"%s\")\n", iccPath.c_str(), description.c_str());
        }
        PrintTable(output, false);
    }
    if (!written.empty()) {
        ReportError("ramp", written.message);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
