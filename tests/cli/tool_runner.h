// Runs the built ambrel tool as a user would and collects what it wrote.
#pragma once

#include <string>
#include <vector>

#include "cli/json_reader.h"

namespace ambrel_cli_test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    JsonValue Json() const { return ParseJson(out); }
    std::vector<std::string> ErrLines() const;
};

ToolRun RunTool(const std::vector<std::string>& args);

// A fresh directory under the system's temporary folder, removed at destruction.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace ambrel_cli_test
