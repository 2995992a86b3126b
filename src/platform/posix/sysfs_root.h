// Where the POSIX layer reads sysfs (default "/sys"). Tests point it at a fake
// tree in a temporary folder; the Windows build has no such setting.
#pragma once

#include <string>

namespace ambrel_platform {

void SetSysfsRoot(const std::string& root);
// Back to "/sys".
void ResetSysfsRoot();
std::string SysfsRoot();

}  // namespace ambrel_platform
