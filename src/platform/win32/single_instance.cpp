#include "platform/win32/single_instance.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {

InstanceClaim ClaimSessionInstance(const std::string& name, InstanceHold* hold, std::string* why) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, WideFromUtf8(name).c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) {
        *why = "the session's lock " + name + " cannot be made: " + SystemErrorText(error);
        return error == ERROR_ACCESS_DENIED ? InstanceClaim::kTaken : InstanceClaim::kFailed;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return InstanceClaim::kTaken;
    }
    hold->mutex = mutex;
    return InstanceClaim::kOurs;
}

void ReleaseSessionInstance(InstanceHold* hold) {
    if (hold->mutex == nullptr) return;
    ReleaseMutex(static_cast<HANDLE>(hold->mutex));
    CloseHandle(static_cast<HANDLE>(hold->mutex));
    hold->mutex = nullptr;
}

}  // namespace ambrel_platform
