#include "cli/error_json.h"

#include <cstdio>
#include <cstring>

namespace ambrel_tool {

void WriteErrorJson(JsonWriter& json, const Failure& failure) {
    if (failure.empty()) {
        json.Null("error");
        return;
    }
    json.BeginObject("error");
    json.String("kind", failure.kind);
    json.String("message", failure.message);
    json.EndObject();
}

bool AsksForJson(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

void PrintErrorDocument(const char* command, const char* kind, const std::string& message) {
    JsonWriter out;
    out.BeginObject();
    if (command[0] == '\0') {
        out.Null("command");
    } else {
        out.String("command", command);
    }
    WriteErrorJson(out, {kind, message});
    out.EndObject();
    std::fputs(out.Text().c_str(), stdout);
}

}  // namespace ambrel_tool
