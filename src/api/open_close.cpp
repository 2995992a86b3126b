// Ambrel_Open, Ambrel_Close, Ambrel_GetErrorType: the life of a context.
#include <cstdio>
#include <new>

#include "ambrel/ambrel.h"
#include "api/builtin_defaults.h"
#include "api/library_state.h"
#include "colorimetry/white_point_solver.h"
#include "platform/win32.h"
#include "profile/profile_loader.h"
#include "profile/profile_name_discovery.h"

namespace ambrel {
namespace {

void ReleaseCurrentContext() {
    delete currentContext;
    currentContext = nullptr;
}

void CloseHeldProfileFile() {
    if (heldProfileFile != nullptr) {
        std::fclose(heldProfileFile);
        heldProfileFile = nullptr;
    }
}

// The host's out-value may be null; then nothing is written through it.
void SetSource(int32_t* source, int32_t value) {
    if (source != nullptr) *source = value;
}

// Finds the profile to load: 1 with fullPath filled and the source value set,
// 0 when the defaults are to be used.
int SettleProfilePath(const char* path, char* fullPath, int32_t* source) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == FILE_ATTRIBUTE_DIRECTORY) {
        char baseName[kTextBufferSize];
        if (ComposeProfileBaseName(baseName) != 0) return 0;
        if (FindProfileFile(path, baseName, fullPath) == 0) return 0;
        SetSource(source, AMBREL_SOURCE_FOLDER);
        return 1;
    }
    // A path that does not fit the buffer counts as missing rather than being cut.
    const int length = std::snprintf(fullPath, kTextBufferSize, "%s", path);
    if (length < 0 || static_cast<size_t>(length) >= kTextBufferSize) return 0;
    const DWORD copied = GetFileAttributesA(fullPath);
    if (copied == INVALID_FILE_ATTRIBUTES || (copied & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    SetSource(source, AMBREL_SOURCE_FILE);
    return 1;
}

// Characterises the new current context from the profile at path, or gives it
// the defaults; the source value says which.
void Characterise(const char* path, int32_t* source) {
    char fullPath[kTextBufferSize];
    bool loaded = false;
    bool loading = false;
    try {
        if (SettleProfilePath(path, fullPath, source)) {
            loading = true;
            lastErrorType = LoadPanelProfile(fullPath, *currentContext);
            loading = false;
            if (lastErrorType == 0) {
                loaded = true;
                // fopen "rb" as Windows does it, '\' separating folders.
                heldProfileFile = _fsopen(fullPath, "rb", _SH_DENYNO);
            }
        }
    } catch (...) {
        // A failed BIOS query, or any other failure on the way (out of memory
        // included), ends like a folder without a matching profile: the
        // context is there and usable, only without the panel's own profile.
        loaded = false;
        // A load cut short read no acceptable profile; the code of an earlier
        // load would misreport it.
        if (loading) lastErrorType = AMBREL_NO_PROFILE;
    }
    if (!loaded) {
        ApplyBuiltInDefaults(*currentContext);
        SetSource(source, AMBREL_SOURCE_DEFAULTS);
    }
}

}  // namespace
}  // namespace ambrel

using namespace ambrel;

extern "C" AMBREL_API DisplayColorContext* AMBREL_CALL Ambrel_Open(const char* path,
                                                                  int32_t* source) {
    SetSource(source, 0);
    // The new record is allocated while the old one still exists, so it never
    // gets the old one's address: a host's stale pointer from the previous
    // open can then never name, and release, the new context.
    DisplayColorContext* fresh = new (std::nothrow) DisplayColorContext();  // zero-filled
    ReleaseCurrentContext();
    CloseHeldProfileFile();

    currentContext = fresh;
    // No record (out of memory) is the one outcome without a context, like a
    // null path.
    if (currentContext == nullptr || path == nullptr) {
        ReleaseCurrentContext();
        CloseHeldProfileFile();
        SetSource(source, AMBREL_SOURCE_NONE);
        return nullptr;
    }
    Characterise(path, source);
    PrepareGains(*currentContext);
    return currentContext;
}

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_Close(DisplayColorContext* context) {
    if (context != nullptr && context == currentContext) ReleaseCurrentContext();
    CloseHeldProfileFile();
    return 0;
}

extern "C" AMBREL_API int32_t AMBREL_CALL Ambrel_GetErrorType(void) { return lastErrorType; }
