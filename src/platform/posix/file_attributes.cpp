// GetFileAttributesA over stat(): '\' separates like '/', and the attribute
// bits are derived the way Windows reports them for the same kind of entry.
#include <sys/stat.h>

#include <cstring>

#include "platform/posix/file_api.h"
#include "platform/posix/native_path.h"

namespace {

// The last name of the path (trailing '/' ignored) starts with '.' and is
// neither "." nor "..".
bool NameStartsWithDot(const char* path) {
    size_t end = std::strlen(path);
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return false;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/') --start;
    const size_t length = end - start;
    if (path[start] != '.') return false;
    return !(length == 1 || (length == 2 && path[start + 1] == '.'));
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') return INVALID_FILE_ATTRIBUTES;
    ambrel_platform::NativePathBuffer path;
    if (!ambrel_platform::ToNativePath(fileName, path)) return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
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
