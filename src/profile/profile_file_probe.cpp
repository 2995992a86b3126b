#include "profile/profile_file_probe.h"

#include <cstdio>

#include "platform/win32.h"
#include "profile/text_buffers.h"

namespace ambrel {
namespace {

const char* const kCandidateFormats[kProfileCandidateCount] = {"%s\\%s.icm", "%s\\QALU_%s.icm"};

bool IsExistingFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

int ComposeProfileCandidate(const char* folder, const char* baseName, int index,
                            char* fullPath) {
    const int length =
        std::snprintf(fullPath, kTextBufferSize, kCandidateFormats[index], folder, baseName);
    if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) {
        fullPath[0] = '\0';
        return 0;
    }
    return 1;
}

int FindProfileFile(const char* folder, const char* baseName, char* fullPath) {
    for (int index = 0; index < kProfileCandidateCount; ++index) {
        if (ComposeProfileCandidate(folder, baseName, index, fullPath) && IsExistingFile(fullPath)) {
            return 1;
        }
    }
    return 0;
}

}  // namespace ambrel
