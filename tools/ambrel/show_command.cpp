// ambrel show: the characterisation, the estimated temperature, the gains.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "console_capture.h"
#include "context_report.h"
#include "context_session.h"
#include "json_writer.h"
#include "loci.h"
#include "plot_cairo.h"
#include "platform/preset_target.h"

namespace ambrel_tool {
namespace {

const char kShowHelp[] =
    "usage: ambrel show [PATH] [--absolute] [--plot FILE] [--json]\n"
    "\n"
    "Opens a context as a host does (Ambrel_Open) and shows what the library made of the\n"
    "panel: where the characterisation came from (and, when a profile failed to load, why),\n"
    "the primaries and the white as XYZ and xy, the panel's estimated colour temperature,\n"
    "the warm, cool and neutral gains and any warnings.\n"
    "\n"
    "  PATH         a folder holding the panel's profile, or a profile file; none: the\n"
    "               built-in defaults\n"
    "  --absolute   prepare the gains for the absolute targets (5500 K, 7500 K, x 0.3127\n"
    "               y 0.329) instead of targets relative to the panel's temperature\n"
    "  --plot FILE  write the CIE 1931 xy diagram (PNG or SVG by the extension, 1040 x 720)\n"
    "  --json       one JSON document on standard output\n"
    "\n"
    "The estimated temperature and the targets are computed by the tool from the published\n"
    "formulas; they are the nominal targets, before any move back into the primaries'\n"
    "triangle. Lines the library prints appear as 'library: ...' (in JSON: \"console\").\n"
    "Exit codes: 0 shown (also when a profile fell back to the defaults), 1 no context or\n"
    "the plot could not be written, 2 usage error.\n";

struct Target {
    const char* key;
    std::string label;
    int32_t kelvin;  // 0 for a fixed chromaticity
    Chromaticity xy;
};

// The target white is that of the temperature held in 4000..25000 K.
std::string KelvinLabel(const char* kind, int32_t kelvin, const char* how) {
    std::string label = std::string(kind) + " target " + std::to_string(kelvin) + " K";
    const int32_t held = kelvin < 4000 ? 4000 : (kelvin > 25000 ? 25000 : kelvin);
    std::string note = how;
    if (held != kelvin) note += std::string(note.empty() ? "" : "; ") + "as " + std::to_string(held) + " K";
    return note.empty() ? label : label + " (" + note + ")";
}

std::vector<Target> TargetsOf(const DisplayColorContext& c, bool absolute, int32_t estimate) {
    std::vector<Target> targets;
    if (absolute) {
        targets.push_back({"warm", KelvinLabel("warm", kAbsoluteWarmKelvin, ""),
                           kAbsoluteWarmKelvin, TargetWhite(kAbsoluteWarmKelvin)});
        targets.push_back({"cool", KelvinLabel("cool", kAbsoluteCoolKelvin, ""),
                           kAbsoluteCoolKelvin, TargetWhite(kAbsoluteCoolKelvin)});
        targets.push_back({"neutral", "neutral target x 0.3127 y 0.329", 0, kAbsoluteNeutralTarget});
    } else {
        const int32_t warm = estimate - kRelativeOffsetKelvin;
        const int32_t cool = estimate + kRelativeOffsetKelvin;
        targets.push_back({"warm", KelvinLabel("warm", warm, "estimate - 1000 K"), warm,
                           TargetWhite(warm)});
        targets.push_back({"cool", KelvinLabel("cool", cool, "estimate + 1000 K"), cool,
                           TargetWhite(cool)});
        targets.push_back({"neutral", "neutral target (panel white)", 0, ChromaticityOf(c.whiteXYZ)});
    }
    targets.push_back({"mildReader", "mild reader preset", 0, kMildReaderTarget});
    targets.push_back({"strongReader", "strong reader preset", 0, kStrongReaderTarget});
    return targets;
}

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
    const CommandLine line =
        ParseCommandLine(argc, argv, first, {{"--json", false}, {"--absolute", false}, {"--plot", true}});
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

    ConsoleCapture openCapture;
    ContextSession session(path);
    std::vector<std::string> console = openCapture.Finish();
    DisplayColorContext* c = session.context();
    if (c == nullptr) {
        ReportError("show", "no context could be opened");
        return kExitFailed;
    }
    // Ambrel_Open keeps its warnings to itself; preparing the gains again with
    // command 1 gives the same gains and reports the warnings in statusFlags.
    if (absolute) c->absoluteTargets = 1;
    ConsoleCapture prepareCapture;
    const int32_t prepared = CCTAPI(1, c);
    std::vector<std::string> prepareConsole = prepareCapture.Finish();
    if (absolute) console.insert(console.end(), prepareConsole.begin(), prepareConsole.end());

    const CctEstimate estimate = EstimateCct(ChromaticityOf(c->whiteXYZ));
    const std::vector<Target> targets = TargetsOf(*c, absolute, estimate.kelvin);

    std::string plotError;
    if (!plotPath.empty()) {
        ChromaticityPicture picture;
        picture.title = "ambrel show: " + (path.empty() ? std::string("built-in defaults") : path);
        picture.red = ChromaticityOf(c->redXYZ);
        picture.green = ChromaticityOf(c->greenXYZ);
        picture.blue = ChromaticityOf(c->blueXYZ);
        picture.white = ChromaticityOf(c->whiteXYZ);
        for (const Target& t : targets) picture.targets.push_back({t.label, t.xy});
        plotError = WriteChromaticityPlot(plotPath, picture);
    }

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "show");
        WriteSourceJson(out, path, session);
        WriteColourJson(out, "red", c->redXYZ);
        WriteColourJson(out, "green", c->greenXYZ);
        WriteColourJson(out, "blue", c->blueXYZ);
        WriteColourJson(out, "white", c->whiteXYZ);
        out.BeginObject("estimatedCct");
        out.Integer("kelvin", estimate.kelvin);
        out.Bool("clamped", estimate.clamped);
        out.EndObject();
        out.Bool("absoluteTargets", absolute);
        out.Integer("prepareResult", prepared);
        out.BeginObject("gains");
        out.Gains("warm", c->warmGains);
        out.Gains("cool", c->coolGains);
        out.Gains("neutral", c->neutralGains);
        out.EndObject();
        out.BeginObject("targets");
        for (const Target& t : targets) {
            out.BeginObject(t.key);
            out.String("label", t.label);
            if (t.kelvin != 0) out.Integer("kelvin", t.kelvin);
            out.Number("x", t.xy.x);
            out.Number("y", t.xy.y);
            out.EndObject();
        }
        out.EndObject();
        WriteWarningsJson(out, c->statusFlags);
        out.String("presetTarget", ambrel_platform::DescribePresetTarget());
        out.StringList("console", console);
        if (plotPath.empty() || !plotError.empty()) {
            out.Null("plot");
        } else {
            out.String("plot", plotPath);
        }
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
        std::printf("estimated colour temperature: %d K%s (computed by the tool, McCamy's formula)\n",
                    estimate.kelvin, estimate.clamped ? ", held at the end of 2222..13000 K" : "");
        std::printf("targets (%s, computed by the tool):\n",
                    absolute ? "absolute" : "relative to the panel's temperature");
        for (const Target& t : targets) {
            std::printf("  %-52s x %.6f  y %.6f\n", t.label.c_str(), t.xy.x, t.xy.y);
        }
        if (prepared != 0) {
            std::printf("gains: not prepared (CCTAPI command 1 gave %d: a colorimetry component is "
                        "not positive)\n", prepared);
        }
        std::printf("gains (red, green, blue):\n");
        PrintGains("warm", c->warmGains);
        PrintGains("cool", c->coolGains);
        PrintGains("neutral", c->neutralGains);
        PrintWarnings(c->statusFlags);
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
