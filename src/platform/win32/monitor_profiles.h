// Where Windows keeps a monitor's display profile: the default one Windows
// Color System associates with the monitor (for the user, or for the whole
// system), and the one GDI names for the monitor's device context. Paths in
// UTF-8; no Windows types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_platform {

enum class ProfileScope { kUser, kSystem };

// The default profile of the monitor that device (\\.\DISPLAY1) shows, as
// a full path; false with the reason when there is none or the system does
// not say.
bool DefaultMonitorProfile(const std::string& device, ProfileScope scope, std::string* path, std::string* why);

// GetICMProfileW on the monitor's own device context; false with the reason.
bool DeviceContextProfile(const std::string& device, std::string* path, std::string* why);

// A regular file's bytes, at most limit of them; false with the reason, and
// *missing (where given) true when there is no such file.
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* why,
                   bool* missing = nullptr);

}  // namespace ambrel_platform
