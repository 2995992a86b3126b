#include "context_report.h"

#include <cstdio>

#include "result_words.h"

namespace ambrel_tool {

void PrintSource(const ContextSession& session) {
    std::printf("source: %d (%s)\n", session.source(), SourceText(session.source()));
    PrintFolderSearch(session.folder());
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
