#include "cli/error_json.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/command_line.h"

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

int RunCommandEntry(const char* name, int (*run)(int argc, char** argv, int first), int argc, char** argv) {
    try {
        return run(argc, argv, 2);
    } catch (const UsageError& e) {
        if (AsksForJson(argc, argv)) PrintErrorDocument(name, "usage", e.what());
        std::fprintf(stderr, "ambrel %s: %s (see 'ambrel %s --help')\n", name, e.what(), name);
        return kExitUsage;
    } catch (const std::exception& e) {
        if (AsksForJson(argc, argv)) PrintErrorDocument(name, "failed", e.what());
        std::fprintf(stderr, "ambrel %s: %s\n", name, e.what());
        return kExitFailed;
    }
}

}  // namespace ambrel_tool
