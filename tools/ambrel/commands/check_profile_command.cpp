// ambrel check-profile: what the library's profile reader makes of a file.
// No export offers validation; the reader is the library's own, built into
// the tool (never its exports).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/result_words.h"
#include "commands/commands.h"
#include "report/context_report.h"

#include "icc/icc_types.h"
#include "screen/profile_findings.h"

#include "cli/command_line.h"
#include "cli/console_capture.h"
#include "colorimetry/cct_conversions.h"
#include "report/solved_targets.h"
#include "screen/colorimetry_check.h"
#include "screen/output_characterisation.h"

namespace ambrel_tool {
namespace {

const char kCheckProfileHelp[] =
    "usage: ambrel check-profile FILE [--library] [--json]\n"
    "\n"
    "Reads FILE with the library's validating profile reader and shows its status and\n"
    "report, the header's maker fields, the items the library uses (vcgt, rXYZ, gXYZ,\n"
    "bXYZ, wtpt) and the result code the library's profile load gives, each in words;\n"
    "for a loaded profile, the characterisation and which white it took ('wtpt', or\n"
    "'chad' undone when 'wtpt' holds the PCS illuminant, as in v4 profiles); and what the\n"
    "tool's commands would do with it: show, ramp and preset with FILE as PATH (the\n"
    "library's load, then CCTAPI command 1's test of the colorimetry, naming the number\n"
    "it refuses), and outputs, set and reset with it for an output.\n"
    "\n"
    "Two verdicts close it: for host programs (the library takes only the maker's\n"
    "profiles) and for ambrel's outputs (any display profile the reader takes).\n"
    "\n"
    "  --library  exit by the verdict for host programs instead\n"
    "  --json     one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 the profile characterises an output (with --library: the library would\n"
    "load the profile and use it), 1 it would not (or the file cannot be read), 2 usage\n"
    "error.\n";

// Empty when path names a regular file, else the reason in words.
std::string WhyNotAProfileFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "'" + path + "' names no file or folder";
    if (S_ISDIR(info.st_mode)) {
        return "'" + path + "' is a folder; check-profile reads one profile file";
    }
    if (!S_ISREG(info.st_mode)) return "'" + path + "' is not a regular file";
    return std::string();
}

double Fixed(int32_t value) { return static_cast<double>(ambrel::icFtoD(value)); }

// What the tool's commands would do with the profile: show, ramp and preset
// take it as PATH through the library; outputs, set and reset take any
// display profile for an output.
struct Prediction {
    const char* command;
    bool ok = false;
    std::string text;
};

struct Predictions {
    int32_t prepareResult = 0;   // CCTAPI command 1 on the loaded characterisation
    std::string unusable;        // the number it refuses, e.g. "blue Y = -0.072125"
    std::vector<Prediction> commands;
    bool outputsTakeIt = false;  // it characterises an output
    std::string outputsRefusal;  // else why not
    std::string outputsText;     // what an output gets from it, in words
};

Predictions Predict(const std::string& path, const ProfileFindings& f) {
    Predictions p;
    const auto add = [&p](const char* command, bool ok, const std::string& text) {
        p.commands.push_back({command, ok, text});
    };
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadProfileBytes(path, &bytes, &why)) {
        p.outputsRefusal = "cannot be read: " + why;
        p.outputsText = p.outputsRefusal;
    } else {
        const OutputCharacterisation c =
            CharacteriseProfile(bytes, ProfileSource::kOption, path, "'" + path + "'");
        char white[96];
        std::snprintf(white, sizeof white, "white x %.6f y %.6f, %d K", c.whiteXy.x, c.whiteXy.y,
                      c.whiteKelvin);
        p.outputsTakeIt = c.refusal.empty();
        p.outputsRefusal = c.refusal;
        p.outputsText = p.outputsTakeIt ? std::string("characterises an output (as --profile or an _ICC_PROFILE): ") +
                                              white + (c.hasVcgt ? ", its 'vcgt' the calibration" : "")
                                        : "not used for an output: " + c.refusal +
                                              (c.refusedSource == ProfileSource::kOption
                                                   ? "; as --profile an error, on an X property passed over"
                                                   : "");
    }
    if (f.loadResult == AMBREL_FOREIGN_PROFILE && p.outputsTakeIt) {
        // Only the maker test fails: show and ramp describe it as an output
        // takes it; a preset goes through the library, which would not.
        const std::string described = "describes it as an output takes it (the library would give a host "
                                      "the built-in defaults)";
        add("show", true, described);
        add("ramp", true, described);
        add("preset", false, "fails (exit 1): the library would give a host the built-in defaults; nothing is sent");
    } else if (f.loadResult != AMBREL_OK) {
        const std::string fails = "fails (exit 1): the library would not load it (above)";
        add("show", false, fails);
        add("ramp", false, fails);
        add("preset", false, fails + "; nothing is sent");
    } else {
        p.unusable = UnusableComponent(f.loaded);
        p.prepareResult = p.unusable.empty() ? AMBREL_OK : AMBREL_REFUSED;
        if (!p.unusable.empty()) {
            const std::string fails = "fails (exit 1): the library loads it, but CCTAPI command 1 "
                                      "refuses its colorimetry (-1): " + p.unusable;
            add("show", false, fails);
            add("ramp", false, fails);
            add("preset", false, fails + "; nothing is sent");
        } else {
            int32_t kelvin = 0;
            {
                ConsoleCapture quiet;
                kelvin = ambrel::EstimateCct(ambrel::ChromaticityFromXYZ(f.loaded.whiteXYZ));
            }
            add("show", true, "shows it: the panel estimated at " + std::to_string(kelvin) + " K");
            add("ramp", true, std::string("computes every ramp from ") +
                                  (f.tags.empty() || !f.tags[0].usable ? "the identity ramp"
                                                                       : "its 'vcgt'"));
            std::string presets;
            bool all = true;
            for (int mode : {1, 2}) {
                const PresetRamp preset = ComputePresetRamp(f.loaded, mode);
                char gains[96];
                std::snprintf(gains, sizeof gains, "%.6f %.6f %.6f", preset.gains.red,
                              preset.gains.green, preset.gains.blue);
                presets += std::string(presets.empty() ? "" : "; ") + PresetName(mode) +
                           (preset.refused ? " refused (gains not all finite and positive)"
                                           : std::string(" gains ") + gains);
                all = all && !preset.refused;
            }
            add("preset", all, "sends the presets (" + presets + ")");
        }
    }
    add("outputs", p.outputsTakeIt, p.outputsText);
    return p;
}

void WritePredictionsJson(JsonWriter& out, const Predictions& p, const ProfileFindings& f) {
    out.BeginObject("predictions");
    if (f.loadResult == AMBREL_OK) {
        out.BeginObject("prepareGains");
        out.Integer("result", p.prepareResult);
        if (p.unusable.empty()) {
            out.Null("refusedComponent");
        } else {
            out.String("refusedComponent", p.unusable);
        }
        out.EndObject();
    } else {
        out.Null("prepareGains");
    }
    for (const Prediction& c : p.commands) {
        out.BeginObject(c.command);
        out.Bool("ok", c.ok);
        out.String("text", c.text);
        out.EndObject();
    }
    out.EndObject();
}

// The two verdicts: the library's for host programs (empty: it loads and
// uses the profile, else why not) and the one for ambrel's outputs.
struct Verdicts {
    std::string library;
    bool outputsTakeIt = false;
    std::string outputs;
};

std::string HostVerdict(const Verdicts& v) {
    return v.library.empty() ? std::string("the library loads it and uses it") : v.library;
}

std::string OutputsVerdict(const Verdicts& v) {
    return v.outputsTakeIt ? std::string("an output takes it (set, reset, run, outputs)")
                           : "no output takes it: " + v.outputs;
}

void WriteVerdictsJson(JsonWriter& out, const Verdicts& v) {
    out.BeginObject("verdicts");
    out.BeginObject("hostPrograms");
    out.Bool("ok", v.library.empty());
    out.String("text", HostVerdict(v));
    out.EndObject();
    out.BeginObject("outputs");
    out.Bool("ok", v.outputsTakeIt);
    out.String("text", OutputsVerdict(v));
    out.EndObject();
    out.EndObject();
}

void WriteJson(const std::string& path, const ProfileFindings& f, const std::string& refusal,
               const Predictions& predictions, const Verdicts& verdicts) {
    JsonWriter out;
    out.BeginObject();
    out.String("command", "check-profile");
    out.Bool("available", true);
    out.String("path", path);
    out.BeginObject("validation");
    out.Integer("status", f.status);
    out.String("statusText", ValidationStatusText(f.status));
    out.StringList("report", f.report);
    out.EndObject();
    if (f.hasHeader) {
        const ambrel::icHeader& h = f.header;
        out.BeginObject("header");
        out.Integer("size", h.size);
        out.String("manufacturer", SignatureText(h.manufacturer));
        out.Bool("manufacturerIsMaker", IsMakerSignature(h.manufacturer));
        out.String("creator", SignatureText(h.creator));
        out.Bool("creatorIsMaker", IsMakerSignature(h.creator));
        out.String("model", SignatureText(h.model));
        out.String("deviceClass", SignatureText(h.deviceClass));
        out.String("colorSpace", SignatureText(h.colorSpace));
        out.String("pcs", SignatureText(h.pcs));
        out.Integer("version", h.version);
        out.Xyz("illuminant", {Fixed(h.illuminant.X), Fixed(h.illuminant.Y), Fixed(h.illuminant.Z)});
        out.EndObject();
        out.BeginObject("items");
        for (const TagFinding& t : f.tags) {
            out.BeginObject(t.name.c_str());
            out.Bool("present", t.present);
            if (t.present) {
                out.String("type", t.type);
                out.Bool("usable", t.usable);
            }
            if (t.name == "vcgt" && t.usable) {
                out.Integer("gammaType", t.gammaType);
                out.String("form", t.gammaType == 0 ? "table" : (t.gammaType == 1 ? "formula" : "unknown"));
                if (t.gammaType == 0) {
                    out.Ramp("table", t.ramp);
                } else {
                    out.Null("table");
                }
                if (t.formula) {
                    static const char* const kChannels[3] = {"red", "green", "blue"};
                    out.BeginObject("formula");
                    for (int c = 0; c < 3; ++c) {
                        out.BeginObject(kChannels[c]);
                        out.Number("gamma", t.formulaValues[c][0]);
                        out.Number("minimum", t.formulaValues[c][1]);
                        out.Number("maximum", t.formulaValues[c][2]);
                        out.EndObject();
                    }
                    out.EndObject();
                } else {
                    out.Null("formula");
                }
            } else if (t.usable) {
                out.Xyz("stored", t.stored);
            }
            out.EndObject();
        }
        out.EndObject();
    } else {
        out.Null("header");
        out.Null("items");
    }
    out.BeginObject("load");
    out.Integer("result", f.loadResult);
    out.String("resultText", LoadResultText(f.loadResult));
    out.EndObject();
    if (f.loadResult == 0) {
        out.BeginObject("characterisation");
        out.Xyz("red", f.loaded.redXYZ);
        out.Xyz("green", f.loaded.greenXYZ);
        out.Xyz("blue", f.loaded.blueXYZ);
        out.Xyz("white", f.loaded.whiteXYZ);
        out.String("whiteSource", ProfileWhiteSource(f.whiteFromChad).key);
        out.Ramp("baseRamp", f.loaded.baseRamp);
        out.EndObject();
    } else {
        out.Null("characterisation");
    }
    WritePredictionsJson(out, predictions, f);
    WriteVerdictsJson(out, verdicts);
    if (refusal.empty()) {
        out.Null("error");
    } else {
        WriteErrorJson(out, {"profile", refusal});
    }
    out.EndObject();
    std::fputs(out.Text().c_str(), stdout);
}

void PrintText(const std::string& path, const ProfileFindings& f, const Predictions& predictions,
               const Verdicts& verdicts) {
    std::printf("profile: %s\n", path.c_str());
    std::printf("validation: status %d (%s)\n", f.status, ValidationStatusText(f.status));
    for (const std::string& l : f.report) std::printf("  %s\n", l.c_str());
    if (f.hasHeader) {
        const ambrel::icHeader& h = f.header;
        std::printf("header:\n");
        std::printf("  manufacturer '%s' (%s)\n", SignatureText(h.manufacturer).c_str(),
                    IsMakerSignature(h.manufacturer) ? "the maker's" : "not 'QALU'");
        std::printf("  creator      '%s' (%s)\n", SignatureText(h.creator).c_str(),
                    IsMakerSignature(h.creator) ? "the maker's" : "not 'QALU'");
        std::printf("  model '%s', class '%s', colour space '%s', PCS '%s', size %u\n",
                    SignatureText(h.model).c_str(), SignatureText(h.deviceClass).c_str(),
                    SignatureText(h.colorSpace).c_str(), SignatureText(h.pcs).c_str(),
                    static_cast<unsigned>(h.size));
        std::printf("  illuminant   X %.6f  Y %.6f  Z %.6f\n", Fixed(h.illuminant.X),
                    Fixed(h.illuminant.Y), Fixed(h.illuminant.Z));
        std::printf("items the library uses:\n");
        for (const TagFinding& t : f.tags) {
            if (!t.present) {
                std::printf("  %s  absent%s\n", t.name.c_str(),
                            t.name == "vcgt" ? " (the identity ramp takes its place)" : "");
            } else if (!t.usable) {
                std::printf("  %s  of type '%s' (or holding no number), which counts as absent\n",
                            t.name.c_str(), t.type.c_str());
            } else if (t.name == "vcgt" && t.gammaType != 0) {
                std::printf("  vcgt  %s (gamma type %u), which the reader refuses (its report: the "
                            "reserved value must be zero); only a table takes baseRamp's place\n",
                            t.gammaType == 1 ? "formula form" : "of an unknown form",
                            static_cast<unsigned>(t.gammaType));
                if (t.formula) {
                    const char* names[3] = {"red", "green", "blue"};
                    for (int c = 0; c < 3; ++c) {
                        std::printf("        %-5s gamma %.4f, from %.4f to %.4f\n", names[c],
                                    t.formulaValues[c][0], t.formulaValues[c][1], t.formulaValues[c][2]);
                    }
                }
            } else if (t.name == "vcgt") {
                std::printf("  vcgt  gamma type %u; entries 0, 128, 255: red %u %u %u, green %u %u "
                            "%u, blue %u %u %u\n",
                            static_cast<unsigned>(t.gammaType), t.ramp.plane[0][0],
                            t.ramp.plane[0][128], t.ramp.plane[0][255], t.ramp.plane[1][0],
                            t.ramp.plane[1][128], t.ramp.plane[1][255], t.ramp.plane[2][0],
                            t.ramp.plane[2][128], t.ramp.plane[2][255]);
            } else {
                std::printf("  %s  X %.6f  Y %.6f  Z %.6f (as stored)\n", t.name.c_str(), t.stored.X,
                            t.stored.Y, t.stored.Z);
            }
        }
    }
    std::printf("load: %d (%s)\n", f.loadResult, LoadResultText(f.loadResult));
    if (f.loadResult == 0) {
        const XYZ* values[] = {&f.loaded.redXYZ, &f.loaded.greenXYZ, &f.loaded.blueXYZ,
                               &f.loaded.whiteXYZ};
        const char* names[] = {"red", "green", "blue", "white"};
        std::printf("characterisation as the library stores it (colorants adapted to the white):\n");
        for (int i = 0; i < 4; ++i) {
            std::printf("  %-6s X %.6f  Y %.6f  Z %.6f\n", names[i], values[i]->X, values[i]->Y,
                        values[i]->Z);
        }
        std::printf("white: %s\n", ProfileWhiteSource(f.whiteFromChad).text);
    }
    std::printf("with this profile:\n");
    for (const Prediction& c : predictions.commands) {
        const std::string command = std::string(c.command) == "outputs" ? "outputs, set, reset"
                                                                        : std::string(c.command) + " FILE";
        std::printf("  %-20s %s\n", command.c_str(), c.text.c_str());
    }
    std::printf("for host programs: %s\n", HostVerdict(verdicts).c_str());
    std::printf("for ambrel's outputs: %s\n", OutputsVerdict(verdicts).c_str());
}

}  // namespace

int RunCheckProfile(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}, {"--library", false}});
    if (line.Has("--help")) {
        std::fputs(kCheckProfileHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.empty()) throw UsageError("missing FILE");
    LimitPositionals(line, 1);
    const std::string path = line.positionals[0];
    const bool json = line.Has("--json");

    const std::string unreadable = WhyNotAProfileFile(path);
    if (!unreadable.empty()) {
        if (json) {
            JsonWriter out;
            out.BeginObject();
            out.String("command", "check-profile");
            out.String("path", path);
            WriteErrorJson(out, {"path", unreadable});
            out.EndObject();
            std::fputs(out.Text().c_str(), stdout);
        }
        ReportError("check-profile", unreadable);
        return kExitFailed;
    }
    const ProfileFindings findings = ExamineProfile(path);
    std::string refusal =
        findings.loadResult == 0 ? std::string()
                                 : "the library would not load '" + path + "': " +
                                       RefusalDetail(findings);
    const Predictions predictions = Predict(path, findings);
    // Loaded but refused by CCTAPI command 1: show, ramp and preset fail too.
    if (refusal.empty() && !predictions.unusable.empty()) {
        refusal = "the library loads '" + path + "' but refuses its colorimetry (CCTAPI command 1 "
                  "gives -1): " + predictions.unusable;
    }
    Verdicts verdicts;
    verdicts.library = refusal;
    verdicts.outputsTakeIt = predictions.outputsTakeIt;
    verdicts.outputs = predictions.outputsRefusal;
    // The exit follows one verdict; the error is the one that decided it.
    const bool byLibrary = line.Has("--library");
    // Both refusing: the library's words, which name what fails first.
    const std::string failure =
        byLibrary || (!verdicts.outputsTakeIt && !refusal.empty())
            ? refusal
            : (verdicts.outputsTakeIt ? std::string() : "no output takes '" + path + "': " + verdicts.outputs);
    if (json) {
        WriteJson(path, findings, failure, predictions, verdicts);
    } else {
        PrintText(path, findings, predictions, verdicts);
    }
    if (!failure.empty()) {
        ReportError("check-profile", failure);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
