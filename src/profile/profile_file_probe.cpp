#include "profile/profile_file_probe.h"

#include <cstdio>

#include "platform/win32.h"
#include "profile/text_buffers.h"

namespace ambrel {
namespace {

const char* const kCandidateFormats[] = {"%s\\%s.icm", "%s\\QALU_%s.icm"};

bool IsExistingFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

int FindProfileFile(const char* folder, const char* baseName, char* fullPath) {
    for (const char* format : kCandidateFormats) {
        const int length = std::snprintf(fullPath, kTextBufferSize, format, folder, baseName);
        if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) {
            fullPath[0] = '\0';
            continue;
        }
        if (IsExistingFile(fullPath)) return 1;
    }
    return 0;
}

}  // namespace ambrel
