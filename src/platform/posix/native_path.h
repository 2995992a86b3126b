// A Windows path ('\' or '/' separating) as the POSIX path it names, in a
// buffer of the caller's: the file calls stand in for C APIs, which never
// throw, so they take no memory that could run out.
#pragma once

#include <climits>
#include <cstddef>

namespace ambrel_platform {

using NativePathBuffer = char[PATH_MAX];

// False when the path does not fit (the system would refuse it anyway).
inline bool ToNativePath(const char* path, NativePathBuffer& native) {
    size_t i = 0;
    for (; path[i] != '\0'; ++i) {
        if (i + 1 >= sizeof native) return false;
        native[i] = path[i] == '\\' ? '/' : path[i];
    }
    native[i] = '\0';
    return true;
}

}  // namespace ambrel_platform
