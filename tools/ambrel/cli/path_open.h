// open() of a path the tool holds in UTF-8, for its shared POSIX file reads.
#pragma once

#include <string>

namespace ambrel_tool {

// ::open(path, flags) on POSIX, where a path is its bytes. The Windows C
// runtime's open() takes the bytes in the ANSI code page, which misreads
// or cannot name a path outside it: there the path opens as UTF-16.
int OpenPath(const std::string& path, int flags);

}  // namespace ambrel_tool
