// The process's own file, the user's roaming application data folder and
// the command line as UTF-8 arguments.
#pragma once

#include <string>
#include <vector>

namespace ambrel_platform {

// The running program's full path; empty when the system does not say.
std::string ProgramPath();

// %APPDATA% (the roaming folder); empty when the system has none.
std::string RoamingAppDataFolder();

// The process's arguments from its wide command line, argv[0] first.
std::vector<std::string> Utf8Arguments();

// Console output in UTF-8, so that names outside the code page show.
void UseUtf8Console();

}  // namespace ambrel_platform
