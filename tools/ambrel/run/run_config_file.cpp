#include "run/run_config_file.h"

#include <cstdio>

#include "cli/error_json.h"

namespace ambrel_tool {

RunConfigFile ParseRunConfigFile(const std::string& path, const std::string& folder, const std::string& text,
                                 const std::vector<ConfigKey>& keys) {
    RunConfigFile config;
    config.name = path;
    config.folder = folder;
    ConfigError mistake;
    if (!ParseRunConfig(text, keys, &config.entries, &mistake)) {
        throw ConfigFileError(path + ":" + std::to_string(mistake.line) + ": " + mistake.message);
    }
    return config;
}

void PrintRunConfigError(bool json, const std::string& message) {
    if (json) PrintErrorDocument("run", "usage", message);
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace ambrel_tool
