// Report pieces several subcommands share: where the characterisation came
// from, the warning bits, and the library's console lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "report/context_session.h"

namespace ambrel_tool {

void PrintSource(const ContextSession& session);
void WriteSourceJson(JsonWriter& json, const ContextSession& session);
// A whole --json document for a command that failed: where the context came
// from and the error.
void WriteFailureJson(const char* command, const ContextSession& session, const Failure& failure);

// Which white the characterisation took: "chad" (a v4 profile's 'wtpt' is the
// PCS illuminant; the panel white is 'chad' undone), "wtpt", "defaults", or
// "unknown" when the loaded profile can no longer be read.
struct WhiteSource {
    const char* key;
    const char* text;
};
WhiteSource WhiteSourceOf(const ContextSession& session);
// The same for a profile the loader read, by whether it undid 'chad'.
WhiteSource ProfileWhiteSource(bool fromChad);
void PrintWhiteSource(const ContextSession& session);
void WriteWhiteSourceJson(JsonWriter& json, const ContextSession& session);

void PrintWarnings(int32_t flags);
// A command's statusFlags together with those of the gain preparation before
// it, whose console lines the library printed.
void PrintWarnings(int32_t flags, int32_t preparationFlags);
void WriteWarningsJson(JsonWriter& json, int32_t flags);

// Text: each line as the library printed it, marked as the library's.
void PrintConsoleLines(const std::vector<std::string>& lines);

// One line on standard error, "ambrel <command>: <message>".
void ReportError(const char* command, const std::string& message);

}  // namespace ambrel_tool
