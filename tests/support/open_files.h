// This process's open file descriptors, read from /proc/self/fd, so tests can
// see that a profile file is held, released, or never left open.
#pragma once

#include <string>
#include <vector>

namespace ambrel_test {

// What each open descriptor names (its link target), the listing's own included.
std::vector<std::string> OpenFiles();

// How many open descriptors name the file at path (0 when it does not resolve).
int OpenDescriptorsOn(const std::string& path);

}  // namespace ambrel_test
