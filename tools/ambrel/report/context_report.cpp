#include "report/context_report.h"

#include <cstdio>
#include <memory>

#include "cli/result_words.h"
#include "profile/profile_loader.h"

namespace ambrel_tool {
namespace {

// The file Ambrel_Open loaded: the path itself, or the first candidate of the
// folder that exists, as the library's probe takes it.
std::string LoadedProfileFile(const ContextSession& session) {
    if (session.source() == AMBREL_SOURCE_FILE) return session.path();
    if (session.source() != AMBREL_SOURCE_FOLDER) return std::string();
    for (const ProfileCandidate& c : session.folder().candidates) {
        if (c.exists) return c.path;
    }
    return std::string();
}

}  // namespace

void PrintSource(const ContextSession& session) {
    std::printf("source: %d (%s)\n", session.source(), SourceText(session.source()));
    PrintFolderSearch(session.folder());
    if (session.describesOtherMaker()) {
        const OutputsProfile& p = session.outputsProfile();
        std::printf("note: %s\n", OtherMakerNote(p).c_str());
        std::printf("profile: '%s' as an output takes it, %s\n", p.file.c_str(),
                    p.hasVcgt ? "its 'vcgt' the calibration" : "no 'vcgt': the identity ramp");
    }
}

void WriteSourceJson(JsonWriter& json, const ContextSession& session) {
    json.String("path", session.path());
    json.Integer("source", session.source());
    json.String("sourceText", SourceText(session.source()));
    json.Integer("errorType", session.errorType());
    json.String("errorTypeText", session.errorType() == AMBREL_OK
                                     ? "no profile load failed (loaded, or none was attempted)"
                                     : LoadResultText(session.errorType()));
    json.Bool("loadFailed", session.LoadFailed());
    WriteFolderJson(json, session.folder());
    // What follows is the outputs' characterisation, not the library's.
    if (!session.describesOtherMaker()) {
        json.Null("outputsProfile");
        return;
    }
    const OutputsProfile& p = session.outputsProfile();
    json.BeginObject("outputsProfile");
    json.String("path", p.file);
    json.String("libraryRefusal", p.libraryRefusal);
    json.Bool("vcgt", p.hasVcgt);
    json.String("note", OtherMakerNote(p));
    json.EndObject();
}

void WriteFailureJson(const char* command, const ContextSession& session, const Failure& failure) {
    JsonWriter out;
    out.BeginObject();
    out.String("command", command);
    WriteSourceJson(out, session);
    WriteErrorJson(out, failure);
    out.EndObject();
    std::fputs(out.Text().c_str(), stdout);
}

WhiteSource WhiteSourceOf(const ContextSession& session) {
    if (session.describesOtherMaker()) return ProfileWhiteSource(session.outputsProfile().whiteFromChad);
    if (session.source() == AMBREL_SOURCE_DEFAULTS) return {"defaults", "built-in defaults (D65)"};
    const std::string file = LoadedProfileFile(session);
    ambrel::CIccProfile* opened = nullptr;
    if (file.empty() || ambrel::OpenPanelProfile(file.c_str(), &opened) != AMBREL_OK) {
        return {"unknown", "unknown (the profile can no longer be read)"};
    }
    const std::unique_ptr<ambrel::CIccProfile> profile(opened);
    return ProfileWhiteSource(ambrel::PanelWhiteSourceOf(*profile) ==
                              ambrel::PanelWhiteSource::kAdaptationTag);
}

WhiteSource ProfileWhiteSource(bool fromChad) {
    if (fromChad) return {"chad", "from 'chad' (v4: 'wtpt' is the PCS illuminant)"};
    return {"wtpt", "'wtpt'"};
}

void PrintWhiteSource(const ContextSession& session) {
    std::printf("white: %s\n", WhiteSourceOf(session).text);
}

void WriteWhiteSourceJson(JsonWriter& json, const ContextSession& session) {
    const WhiteSource white = WhiteSourceOf(session);
    json.String("whiteSource", white.key);
    json.String("whiteSourceText", white.text);
}

void PrintWarnings(int32_t flags) {
    const std::vector<WarningBit> present = WarningsIn(flags);
    if (present.empty()) {
        std::printf("warnings: none (statusFlags 0x%x)\n", static_cast<unsigned>(flags));
        return;
    }
    std::printf("warnings (statusFlags 0x%x):\n", static_cast<unsigned>(flags));
    for (const WarningBit& w : present) {
        std::printf("  0x%-3x %-19s %s\n", static_cast<unsigned>(w.bit), w.name, w.text);
    }
}

void PrintWarnings(int32_t flags, int32_t preparationFlags) {
    if (preparationFlags == 0) {
        PrintWarnings(flags);
        return;
    }
    std::printf("warnings (statusFlags 0x%x; the gain preparation before it 0x%x):\n",
                static_cast<unsigned>(flags), static_cast<unsigned>(preparationFlags));
    for (const WarningBit& w : WarningsIn(flags | preparationFlags)) {
        std::printf("  0x%-3x %-19s %s\n", static_cast<unsigned>(w.bit), w.name, w.text);
    }
}

void WriteWarningsJson(JsonWriter& json, int32_t flags) {
    json.Integer("statusFlags", flags);
    json.BeginArray("warnings");
    for (const WarningBit& w : WarningsIn(flags)) {
        json.BeginObject();
        json.Integer("bit", w.bit);
        json.String("name", w.name);
        json.String("text", w.text);
        json.EndObject();
    }
    json.EndArray();
}

void PrintConsoleLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::printf("library: %s\n", line.c_str());
}

void ReportError(const char* command, const std::string& message) {
    std::fprintf(stderr, "ambrel %s: %s\n", command, message.c_str());
}

}  // namespace ambrel_tool
