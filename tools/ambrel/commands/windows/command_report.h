// How the Windows commands end: the one line on standard error, as the
// Linux commands give it (the "error" field: cli/error_json.h).
#pragma once

#include <string>

#include "cli/error_json.h"

namespace ambrel_tool {

// "ambrel COMMAND: MESSAGE" on standard error.
void SayFailure(const char* command, const std::string& message);

}  // namespace ambrel_tool
