// _fsopen for the POSIX build: a Windows path ('\\' or '/' separating) opened
// with fopen.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_api.h"
#include "platform/posix/native_path.h"

std::FILE* _fsopen(const char* fileName, const char* mode, int /*shareFlag*/) {
    if (fileName == nullptr || mode == nullptr) return nullptr;
    ambrel_platform::NativePathBuffer native;
    if (!ambrel_platform::ToNativePath(fileName, native)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // A read opens regular files only, as Windows has nothing else under a
    // file path: fopen on a FIFO would wait for a writer and hold up the
    // host's thread, and a directory or a device is no file to read.
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) {
        struct stat info;
        if (::stat(native, &info) != 0) return nullptr;
        if (!S_ISREG(info.st_mode)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return std::fopen(native, mode);
}
