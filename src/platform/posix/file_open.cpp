// _fsopen for the POSIX build: a Windows path ('\\' or '/' separating) opened
// with fopen.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/file_api.h"

std::FILE* _fsopen(const char* fileName, const char* mode, int /*shareFlag*/) {
    if (fileName == nullptr || mode == nullptr) return nullptr;
    std::string native(fileName);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    // A read opens regular files only, as Windows has nothing else under a
    // file path: fopen on a FIFO would wait for a writer and hold up the
    // host's thread, and a directory or a device is no file to read.
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) {
        struct stat info;
        if (::stat(native.c_str(), &info) != 0) return nullptr;
        if (!S_ISREG(info.st_mode)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return std::fopen(native.c_str(), mode);
}
