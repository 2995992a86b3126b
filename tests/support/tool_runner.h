// Runs the built ambrel tool as a user would and collects what it wrote.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/json_reader.h"
#include "support/temp_folder.h"

namespace ambrel_cli_test {

using ambrel_test::TempFolder;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    JsonValue Json() const { return ParseJson(out); }
    std::vector<std::string> ErrLines() const;
};

ToolRun RunTool(const std::vector<std::string>& args);
// Any program, looked up in PATH; argv[0] names it.
ToolRun RunProgram(const std::vector<std::string>& argv);
const char* ToolPath();
// Starts a program with no input and its standard output and error in the two
// files, without waiting for it; its process id, or -1 when it cannot start.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outPath,
                   const std::string& errPath);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace ambrel_cli_test
