// ambrel check-profile: what the library's profile reader makes of a file.
// No export offers validation; the reader is the library's own, built into
// the tool (never its exports).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "context_report.h"
#include "json_writer.h"
#include "result_words.h"

#include "icc/icc_types.h"
#include "profile_findings.h"

namespace ambrel_tool {
namespace {

const char kCheckProfileHelp[] =
    "usage: ambrel check-profile FILE [--json]\n"
    "\n"
    "Reads FILE with the library's validating profile reader and shows its status and\n"
    "report, the header's maker fields, the items the library uses (vcgt, rXYZ, gXYZ,\n"
    "bXYZ, wtpt) and the result code the library's profile load gives, each in words;\n"
    "for a loaded profile, the characterisation and which white it took ('wtpt', or\n"
    "'chad' undone when 'wtpt' holds the PCS illuminant, as in v4 profiles).\n"
    "\n"
    "  --json  one JSON document on standard output\n"
    "\n"
    "Exit codes: 0 the library would load the profile, 1 it would not (or the file cannot\n"
    "be read), 2 usage error.\n";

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

void WriteJson(const std::string& path, const ProfileFindings& f, const std::string& refusal) {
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
                out.Ramp("table", t.ramp);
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
    if (refusal.empty()) {
        out.Null("error");
    } else {
        WriteErrorJson(out, {"profile", refusal});
    }
    out.EndObject();
    std::fputs(out.Text().c_str(), stdout);
}

void PrintText(const std::string& path, const ProfileFindings& f) {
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
}

}  // namespace

int RunCheckProfile(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}});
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
    const std::string refusal =
        findings.loadResult == 0 ? std::string()
                                 : "the library would not load '" + path + "': " +
                                       RefusalDetail(findings);
    if (json) {
        WriteJson(path, findings, refusal);
    } else {
        PrintText(path, findings);
    }
    if (!refusal.empty()) {
        ReportError("check-profile", refusal);
        return kExitFailed;
    }
    return kExitSuccess;
}

}  // namespace ambrel_tool
