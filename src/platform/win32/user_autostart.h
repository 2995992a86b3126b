// The command Windows starts at the user's logon: a value of
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run.
#pragma once

#include <string>

namespace ambrel_platform {

// Writes (or replaces) the value name with command; false with the reason.
bool WriteLogonCommand(const std::string& name, const std::string& command, std::string* why);

// Removes the value name; *removed says whether there was one. False with
// the reason when it is there and cannot be removed.
bool RemoveLogonCommand(const std::string& name, bool* removed, std::string* why);

// The value name's command; *present false when there is none.
bool ReadLogonCommand(const std::string& name, std::string* command, bool* present, std::string* why);

}  // namespace ambrel_platform
