// run's configuration file once its bytes are read (each tool reads them
// its own way): its entries, and a mistake in it as run says it.
#pragma once

#include <string>
#include <vector>

#include "run/run_config.h"
#include "run/run_options.h"

namespace ambrel_tool {

// The file's entries under its name and folder; a mistake throws
// ConfigFileError "PATH:LINE: what is wrong".
RunConfigFile ParseRunConfigFile(const std::string& path, const std::string& folder, const std::string& text,
                                 const std::vector<ConfigKey>& keys);

// The mistake on standard error, and for --json a document on standard
// output ("command": "run", the error of kind "usage").
void PrintRunConfigError(bool json, const std::string& message);

}  // namespace ambrel_tool
