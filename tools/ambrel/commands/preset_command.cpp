// ambrel preset: the export that sends a reading preset to the display.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "cli/console_capture.h"
#include "report/context_report.h"
#include "report/context_session.h"
#include "cli/json_writer.h"
#include "cli/result_words.h"
#include "report/solved_targets.h"
#include "api/reader_presets.h"
#include "colorimetry/cct_conversions.h"
#include "screen/output_ramp.h"
#include "platform/preset_target.h"

namespace ambrel_tool {
namespace {

const char kPresetHelp[] =
    "usage: ambrel preset MODE [PATH] [--json]\n"
    "\n"
    "Applies a reading preset with Ambrel_Setting: the library computes the preset's ramp\n"
    "into the context and sends it, with the preset level, to the graphics driver's server\n"
    "(on Linux the library's built-in RandR server, which writes the X display's gamma).\n"
    "\n"
    "  MODE    neutral (0), mild (1) or strong (2; every other number is strong too)\n"
    "  PATH    a folder holding the panel's profile, or a profile file; none: the\n"
    "          built-in defaults\n"
    "  --json  one JSON document on standard output\n"
    "\n"
    "Lines the library prints appear as 'library: ...' (in JSON: \"console\").\n"
    "The library takes only the maker's profiles: for another maker's display profile a\n"
    "host's library would use the built-in defaults, so nothing is sent for it (set and run\n"
    "take it for an output).\n"
    "Exit codes: 0 sent; 1 not sent (the result code is given in words), or PATH gave no\n"
    "usable profile (then nothing is sent; the reason on standard error); 2 usage error.\n";

}  // namespace

// The result in words as this build sends: on Linux the server that answers
// is the library's built-in RandR one, never one a driver registered.
std::string PresetResultText(int32_t result) {
    if (result != AMBREL_DRIVER_REFUSED) return SendResultText(result);
    return "nothing was sent: the graphics driver's server (the library's built-in RandR server) "
           "refused the settings read: no X display, or no output with a CRTC to take the ramp";
}

// The result in words; for -11 also where presets would reach, or why nowhere.
std::string SendFailureText(int32_t result) {
    std::string text = std::to_string(result) + ": " + PresetResultText(result);
    if (result == AMBREL_DRIVER_REFUSED) {
        text += " (presets reach: " + ambrel_platform::DescribePresetTarget() + ")";
    }
    return text;
}

int RunPreset(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}});
    if (line.Has("--help")) {
        std::fputs(kPresetHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.empty()) throw UsageError("missing MODE (neutral, mild, strong or a number)");
    LimitPositionals(line, 2);
    const int mode = ParsePresetMode(line.positionals[0]);
    const std::string path = line.positionals.size() > 1 ? line.positionals[1] : std::string();
    const bool json = line.Has("--json");

    ConsoleCapture capture;
    ContextSession session(path, OtherMakers::kDescribe);
    DisplayColorContext* c = session.context();
    if (session.describesOtherMaker()) {
        // The preset goes through the library, which would take the defaults
        // for this profile: nothing sent, and not a success.
        const Failure other = {
            "profile", "the library takes only the maker's profiles: for a host program '" +
                           session.outputsProfile().file + "' gives the built-in defaults (" +
                           session.outputsProfile().libraryRefusal +
                           "), so no preset is sent for it; set and run take it for an output (--profile)"};
        const std::vector<std::string> console = capture.Finish();
        if (json) {
            WriteFailureJson("preset", session, other);
        } else {
            PrintConsoleLines(console);
        }
        ReportError("preset", other.message + "; nothing was sent");
        return kExitFailed;
    }
    if (!session.failure().empty()) {
        // A preset for a panel the PATH did not characterise is not sent.
        const std::vector<std::string> console = capture.Finish();
        if (json) {
            WriteFailureJson("preset", session, session.failure());
        } else {
            PrintConsoleLines(console);
        }
        ReportError("preset", session.failure().message + "; nothing was sent");
        return kExitFailed;
    }
    // The library refuses a preset whose gains a ramp cannot be built from and
    // sends nothing.
    const int32_t result = Ambrel_Setting(c, mode);
    if (result == AMBREL_REFUSED) {
        const Failure unusable = {"refused", std::string("the ") + PresetName(mode) +
                                                 " preset's gains are not all finite and positive "
                                                 "for this colorimetry; nothing was sent"};
        const std::vector<std::string> console = capture.Finish();
        if (json) {
            WriteFailureJson("preset", session, unusable);
        } else {
            PrintConsoleLines(console);
        }
        ReportError("preset", unusable.message);
        return kExitFailed;
    }
    const std::vector<std::string> console = capture.Finish();
    std::vector<std::string> notes;
    if (mode != 0) {
        const Chromaticity& target = mode == 1 ? ambrel::kMildReaderTarget : ambrel::kStrongReaderTarget;
        const std::string cooler = CoolerThanPanelText(
            EstimatedKelvin(target), EstimatedKelvin(ambrel::ChromaticityFromXYZ(c->whiteXYZ)));
        if (!cooler.empty()) notes.push_back(std::string("the ") + PresetName(mode) + " preset: " + cooler);
    }
    const int32_t level =
        mode == 0 ? ambrel::kNeutralLevel
                  : (mode == 1 ? ambrel::kMildReaderLevel : ambrel::kStrongReaderLevel);
    // The record holds the new values whether or not the driver took them.
    const GainTriple gains =
        mode == 0 ? c->neutralGains : (mode == 1 ? c->mildReaderGains : c->strongReaderGains);

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "preset");
        WriteSourceJson(out, session);
        out.Integer("mode", mode);
        out.String("name", PresetName(mode));
        out.Integer("level", level);
        out.Integer("result", result);
        out.String("resultText", PresetResultText(result));
        out.Bool("sent", result == AMBREL_OK);
        out.Gains("gains", gains);
        out.StringList("console", console);
        out.StringList("notes", notes);
        out.Ramp("outputRamp", c->outputRamp);
        WriteErrorJson(out, result == AMBREL_OK ? Failure{}
                                                : Failure{"driver", SendFailureText(result)});
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
    } else {
        PrintConsoleLines(console);
        PrintSource(session);
        std::printf("preset %s (mode %d), level %d\n", PresetName(mode), mode,
                    level);
        std::printf("gains (red, green, blue): %.6f  %.6f  %.6f\n", gains.red, gains.green,
                    gains.blue);
        for (const std::string& note : notes) std::printf("note: %s\n", note.c_str());
        std::printf("result: %d (%s)\n", result, PresetResultText(result).c_str());
    }
    if (result != AMBREL_OK) {
        ReportError("preset", SendFailureText(result));
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
