// The lock files that keep one command at a time on a display or an output
// (run's, a Wayland display's hold, the colord route's): never a link planted
// in their place, only a regular file of this user's.
#pragma once

#include <string>

namespace ambrel_tool {

// Opens (creating, mode 0600) the lock file for reading and writing; -1 with
// why when it cannot be opened or is not a file of this user's.
int OpenOwnLockFile(const std::string& path, std::string* why);

// The lock file opened for reading when another process holds its lock; -1
// when none does, or the file is missing or not this user's.
int OpenHeldLockFile(const std::string& path);

// A display's name as part of a lock file's name: letters, digits, '-', '.'
// and '_' kept, anything else replaced by '_'.
std::string LockNamePart(std::string name);

}  // namespace ambrel_tool
