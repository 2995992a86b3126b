// Small readers for sysfs attribute files, relative to the layer's sysfs root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_platform {

// The file's bytes, at most maxBytes of them; false when it cannot be read.
bool ReadSysfsBytes(const std::string& path, std::vector<uint8_t>* bytes,
                    size_t maxBytes = 65536);
// The file's text without its line end.
bool ReadSysfsLine(const std::string& path, std::string* text);
// Names in a folder, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> ListSysfsFolder(const std::string& path);

}  // namespace ambrel_platform
