// How the Windows commands end: the "error" field of a JSON document and
// the one line on standard error, as the Linux commands give them.
#pragma once

#include <string>

#include "cli/json_writer.h"

namespace ambrel_tool {

// "error": null when kind is empty, else {"kind": ..., "message": ...}.
void WriteErrorField(JsonWriter& json, const std::string& kind, const std::string& message);

// "ambrel COMMAND: MESSAGE" on standard error.
void SayFailure(const char* command, const std::string& message);

}  // namespace ambrel_tool
