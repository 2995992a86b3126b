#include "commands/windows/command_report.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace ambrel_tool {

void WriteErrorField(JsonWriter& json, const std::string& kind, const std::string& message) {
    if (kind.empty()) {
        json.Null("error");
        return;
    }
    json.BeginObject("error");
    json.String("kind", kind);
    json.String("message", message);
    json.EndObject();
}

void SayFailure(const char* command, const std::string& message) {
    PrintLine(stderr, std::string("ambrel ") + command + ": " + message);
}

}  // namespace ambrel_tool
