// ambrel show: the characterisation, the estimated temperature, the gains.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "cli/console_capture.h"
#include "report/context_report.h"
#include "report/context_session.h"
#include "cli/json_writer.h"
#include "colorimetry/cct_conversions.h"
#include "report/solved_targets.h"
#include "plot/plot_cairo.h"
#include "platform/preset_target.h"
#include "cli/result_words.h"

namespace ambrel_tool {
namespace {

const char kShowHelp[] =
    "usage: ambrel show [PATH] [--absolute] [--plot FILE [--diagram xy|uv]] [--json]\n"
    "\n"
    "Opens a context as a host does (Ambrel_Open) and shows what the library made of the\n"
    "panel: where the characterisation came from (and, when a profile failed to load, why),\n"
    "the primaries and the white as XYZ and xy (and which white: 'wtpt', or 'chad' undone\n"
    "when 'wtpt' holds the PCS illuminant, as in v4 profiles), the panel's estimated colour\n"
    "temperature, the warm, cool and neutral gains and any warnings.\n"
    "\n"
    "  PATH         a folder holding the panel's profile, or a profile file; none: the\n"
    "               built-in defaults\n"
    "  --absolute   prepare the gains for the absolute targets (5500 K, 7500 K, x 0.3127\n"
    "               y 0.329) instead of targets relative to the panel's temperature\n"
    "  --plot FILE  write the chromaticity diagram (PNG or SVG by the extension, 1040 x 720)\n"
    "  --diagram D  xy: CIE 1931 x, y (the default); uv: CIE 1976 u', v', where the\n"
    "               targets' offsets from the loci are distances\n"
    "  --json       one JSON document on standard output\n"
    "\n"
    "The estimated temperature and the targets come from the library's own solver run on\n"
    "the context's colorimetry: each target is the one the gains were solved for, after\n"
    "any move back into the primaries' triangle. With a folder as PATH the profile base\n"
    "name composed for this machine and the files tried are shown. Lines the library\n"
    "prints appear as 'library: ...' (in JSON: \"console\").\n"
    "The library takes only the maker's profiles: another maker's display profile gives a\n"
    "host the built-in defaults. show says so in a note and then shows the profile as set\n"
    "and run characterise an output with it.\n"
    "Exit codes: 0 shown; 1 PATH gave no usable profile (it names nothing, the folder holds\n"
    "no profile for this panel, or the profile is damaged: the reason on standard error),\n"
    "the library refused the colorimetry, or the plot could not be written; 2 usage error.\n";

Chromaticity ChromaticityOf(const XYZ& v) { return ambrel::ChromaticityFromXYZ(v); }

void PrintColour(const char* name, const XYZ& v) {
    const Chromaticity xy = ChromaticityOf(v);
    std::printf("  %-6s X %.6f  Y %.6f  Z %.6f   x %.6f  y %.6f\n", name, v.X, v.Y, v.Z, xy.x, xy.y);
}

void PrintGains(const char* name, const GainTriple& g) {
    std::printf("  %-8s %.6f  %.6f  %.6f\n", name, g.red, g.green, g.blue);
}

void WriteColourJson(JsonWriter& json, const char* key, const XYZ& v) {
    json.BeginObject(key);
    json.Xyz("XYZ", v);
    json.Xy("xy", ChromaticityOf(v));
    json.EndObject();
}

}  // namespace

int RunShow(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(
        argc, argv, first,
        {{"--json", false}, {"--absolute", false}, {"--plot", true}, {"--diagram", true}});
    if (line.Has("--help")) {
        std::fputs(kShowHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 1);
    const std::string path = line.positionals.empty() ? std::string() : line.positionals[0];
    const bool json = line.Has("--json");
    const bool absolute = line.Has("--absolute");
    const std::string plotPath = line.Has("--plot") ? line.Value("--plot") : std::string();
    if (!plotPath.empty()) PlotFormatOf(plotPath);
    if (line.Has("--diagram") && plotPath.empty()) throw UsageError("--diagram needs --plot");
    const DiagramKind diagram =
        line.Has("--diagram") ? DiagramKindOf(line.Value("--diagram")) : DiagramKind::kXy;

    ConsoleCapture openCapture;
    ContextSession session(path, OtherMakers::kDescribe);
    std::vector<std::string> console = openCapture.Finish();
    DisplayColorContext* c = session.context();
    Failure failure = session.failure();
    int32_t prepared = AMBREL_OK;
    int32_t openFlags = 0;
    if (failure.empty()) {
        // Ambrel_Open keeps its warnings to itself; preparing the gains again
        // with command 1 gives the same gains and reports the warnings in
        // statusFlags.
        if (absolute) {
            // The open's own (relative) preparation printed the lines above:
            // its bits stand beside the absolute ones, never denied by them.
            ConsoleCapture repeated;
            CCTAPI(AMBREL_COMMAND_PREPARE_GAINS, c);
            repeated.Finish();
            openFlags = c->statusFlags;
            c->absoluteTargets = 1;
        }
        ConsoleCapture prepareCapture;
        prepared = CCTAPI(AMBREL_COMMAND_PREPARE_GAINS, c);
        std::vector<std::string> prepareConsole = prepareCapture.Finish();
        if (absolute) console.insert(console.end(), prepareConsole.begin(), prepareConsole.end());
        if (prepared != AMBREL_OK) {
            failure = {"refused", "the library refuses this colorimetry: CCTAPI command 1 gave " +
                                      std::to_string(prepared) + " (" + kRefusedColorimetry +
                                      "); no gains were prepared"};
        }
    }
    if (!failure.empty()) {
        if (json) {
            WriteFailureJson("show", session, failure);
        } else {
            PrintConsoleLines(console);
        }
        ReportError("show", failure.message);
        return kExitFailed;
    }

    const SolvedTargets solved = SolveTargets(*c, absolute);
    std::string plotError;
    if (!plotPath.empty()) {
        ChromaticityPicture picture;
        picture.diagram = diagram;
        picture.title = "ambrel show: " + (path.empty() ? std::string("built-in defaults") : path) +
                        (session.describesOtherMaker() ? " (as an output takes it)" : "");
        picture.red = ChromaticityOf(c->redXYZ);
        picture.green = ChromaticityOf(c->greenXYZ);
        picture.blue = ChromaticityOf(c->blueXYZ);
        picture.white = ChromaticityOf(c->whiteXYZ);
        for (const SolvedTarget& t : solved.targets) picture.targets.push_back({t.label, t.xy});
        plotError = WriteChromaticityPlot(plotPath, picture);
    }

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "show");
        WriteSourceJson(out, session);
        WriteColourJson(out, "red", c->redXYZ);
        WriteColourJson(out, "green", c->greenXYZ);
        WriteColourJson(out, "blue", c->blueXYZ);
        WriteColourJson(out, "white", c->whiteXYZ);
        WriteWhiteSourceJson(out, session);
        out.BeginObject("estimatedCct");
        out.Integer("kelvin", solved.estimateKelvin);
        out.Bool("clamped", solved.estimateHeld);
        out.EndObject();
        out.Bool("absoluteTargets", absolute);
        out.Integer("prepareResult", prepared);
        out.BeginObject("gains");
        out.Gains("warm", c->warmGains);
        out.Gains("cool", c->coolGains);
        out.Gains("neutral", c->neutralGains);
        out.EndObject();
        out.BeginObject("targets");
        for (const SolvedTarget& t : solved.targets) {
            out.BeginObject(t.key);
            out.String("label", t.label);
            if (t.requestedKelvin != 0) {
                out.Integer("kelvin", t.kelvin);
                out.Integer("requestedKelvin", t.requestedKelvin);
            }
            out.Bool("movedIntoTriangle", t.moved);
            out.Integer("targetKelvin", t.targetKelvin);
            out.Bool("coolerThanPanel", t.coolerThanPanel);
            out.Number("x", t.xy.x);
            out.Number("y", t.xy.y);
            out.EndObject();
        }
        out.EndObject();
        WriteWarningsJson(out, c->statusFlags);
        out.Integer("preparationStatusFlags", openFlags);
        out.StringList("notes", CoolerTargetNotes(solved));
        out.String("presetTarget", ambrel_platform::DescribePresetTarget());
        out.StringList("console", console);
        if (plotPath.empty() || !plotError.empty()) {
            out.Null("plot");
        } else {
            out.String("plot", plotPath);
        }
        WriteErrorJson(out, plotError.empty() ? Failure{} : Failure{"plot", plotError});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintConsoleLines(console);
        PrintSource(session);
        std::printf("primaries and white:\n");
        PrintColour("red", c->redXYZ);
        PrintColour("green", c->greenXYZ);
        PrintColour("blue", c->blueXYZ);
        PrintColour("white", c->whiteXYZ);
        PrintWhiteSource(session);
        std::printf("estimated colour temperature: %d K%s (McCamy's formula, as the library)\n",
                    solved.estimateKelvin,
                    solved.estimateHeld ? ", held at the end of 2222..13000 K" : "");
        std::printf("targets (%s, as the library's solver takes them):\n",
                    absolute ? "absolute" : "relative to the panel's temperature");
        for (const SolvedTarget& t : solved.targets) {
            std::printf("  %-52s x %.6f  y %.6f\n", t.label.c_str(), t.xy.x, t.xy.y);
        }
        for (const std::string& note : CoolerTargetNotes(solved)) std::printf("note: %s\n", note.c_str());
        std::printf("gains (red, green, blue):\n");
        PrintGains("warm", c->warmGains);
        PrintGains("cool", c->coolGains);
        PrintGains("neutral", c->neutralGains);
        PrintWarnings(c->statusFlags, openFlags);
        std::printf("presets reach: %s\n", ambrel_platform::DescribePresetTarget().c_str());
        if (!plotPath.empty() && plotError.empty()) std::printf("plot: %s\n", plotPath.c_str());
    }
    if (!plotError.empty()) {
        ReportError("show", plotError);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
