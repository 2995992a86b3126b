// GetFileAttributesA over stat(): '\' separates like '/', and the attribute
// bits are derived the way Windows reports them for the same kind of entry.
#include <string>
#include <sys/stat.h>

#include "platform/posix/file_api.h"

namespace {

std::string NativePath(const char* path) {
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

bool NameStartsWithDot(const std::string& path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return false;
    size_t start = path.find_last_of('/', end);
    start = (start == std::string::npos) ? 0 : start + 1;
    const std::string name = path.substr(start, end - start + 1);
    return name.size() > 0 && name[0] == '.' && name != "." && name != "..";
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') return INVALID_FILE_ATTRIBUTES;
    const std::string path = NativePath(fileName);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    // The read-only flag is a property of the entry, like Windows' attribute,
    // not of the caller's rights (root may write anything).
    const bool readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (S_ISDIR(info.st_mode)) {
        attributes = FILE_ATTRIBUTE_DIRECTORY;
        if (readOnly) attributes |= FILE_ATTRIBUTE_READONLY;
    } else if (readOnly) {
        attributes = FILE_ATTRIBUTE_READONLY;
    } else {
        attributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (NameStartsWithDot(path)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL stands only alone, as on Windows.
    if ((attributes & FILE_ATTRIBUTE_NORMAL) && attributes != FILE_ATTRIBUTE_NORMAL) {
        attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE;
    }
    return attributes;
}
