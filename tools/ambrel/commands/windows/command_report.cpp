#include "commands/windows/command_report.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace ambrel_tool {

void SayFailure(const char* command, const std::string& message) {
    PrintLine(stderr, std::string("ambrel ") + command + ": " + message);
}

}  // namespace ambrel_tool
