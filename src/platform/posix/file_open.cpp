// _fsopen for the POSIX build: a Windows path ('\\' or '/' separating) opened
// with fopen.
#include <string>

#include "platform/posix/file_api.h"

std::FILE* _fsopen(const char* fileName, const char* mode, int /*shareFlag*/) {
    if (fileName == nullptr || mode == nullptr) return nullptr;
    std::string native(fileName);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return std::fopen(native.c_str(), mode);
}
