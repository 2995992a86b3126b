// The C runtime's open() of a UTF-8 path: the path as UTF-16 to _wopen.
#pragma once

#include <string>

namespace ambrel_platform {

// A descriptor as _open gives one (read, fstat and close take it), or -1
// with errno set; a path that is not UTF-8 is EINVAL.
int OpenUtf8Path(const std::string& path, int flags);

}  // namespace ambrel_platform
