// How a command's failure reads in JSON: the "error" field, and the whole
// document a --json caller still gets when the command line is wrong.
#pragma once

#include <string>

#include "cli/json_writer.h"

namespace ambrel_tool {

struct Failure {
    std::string kind;  // empty: no failure
    std::string message;
    bool empty() const { return kind.empty(); }
};

// "error": null, or {"kind": ..., "message": ...}.
void WriteErrorJson(JsonWriter& json, const Failure& failure);

// Whether argv[2...] asks for --json (before a "--").
bool AsksForJson(int argc, char** argv);

// {"command": COMMAND (null when empty), "error": {...}} on standard output.
void PrintErrorDocument(const char* command, const char* kind, const std::string& message);

// Runs a command's entry on argv[2...]: a usage error it throws is said on
// standard error with exit 2, any other failure with exit 1, each also as
// the document on standard output where --json is asked for.
int RunCommandEntry(const char* name, int (*run)(int argc, char** argv, int first), int argc, char** argv);

}  // namespace ambrel_tool
