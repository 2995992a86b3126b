// The last lines of a server's log, for a failure message that says why.
#pragma once

#include <cstddef>
#include <string>

namespace ambrel_test {

// The file's last `lines` lines, each ended by a line end; empty when it
// cannot be read.
std::string LogTail(const std::string& path, size_t lines);

}  // namespace ambrel_test
