// A process's name, for the lines that say who holds a lock.
#pragma once

#include <string>

namespace ambrel_tool {

// The name the kernel keeps for the process (its first 15 characters), with
// anything unprintable shown as '?' (a process names itself); empty when
// there is no such process.
std::string ProcessName(long pid);

}  // namespace ambrel_tool
