#include "platform/win32/monitor_profiles.h"

#include <windows.h>
#include <icm.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {
namespace {

// A profile name longer than this is no name a system gives.
constexpr DWORD kMostNameBytes = 64 * 1024;

// The monitor's device ID under the adapter (MONITOR\...), which Windows
// Color System keys its associations by; empty when there is none.
std::wstring MonitorDeviceId(const std::wstring& adapter) {
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    if (!EnumDisplayDevicesW(adapter.c_str(), 0, &monitor, 0)) return std::wstring();
    monitor.DeviceID[127] = L'\0';
    return monitor.DeviceID;
}

std::wstring ColorDirectory() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD size = sizeof folder - sizeof(wchar_t);
    if (!GetColorDirectoryW(nullptr, folder, &size)) return std::wstring();
    folder[MAX_PATH] = L'\0';
    return folder;
}

}  // namespace

bool DefaultMonitorProfile(const std::string& device, ProfileScope scope, std::string* path, std::string* why) {
    const std::wstring id = MonitorDeviceId(WideFromUtf8(device));
    if (id.empty()) {
        *why = "Windows names no monitor device for " + device;
        return false;
    }
    const WCS_PROFILE_MANAGEMENT_SCOPE wcsScope = scope == ProfileScope::kUser
                                                      ? WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER
                                                      : WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE;
    // The size first, and the name only when that answered: some systems
    // (Wine 8) implement the size and end the process in the name's call.
    DWORD bytes = 0;
    if (!WcsGetDefaultColorProfileSize(wcsScope, id.c_str(), CPT_ICC, CPST_NONE, 0, &bytes)) {
        *why = "Windows Color System gives no default profile: " + SystemErrorText(GetLastError());
        return false;
    }
    if (bytes < sizeof(wchar_t) || bytes > kMostNameBytes) {
        *why = "Windows Color System gives a default profile name of " + std::to_string(bytes) + " bytes";
        return false;
    }
    std::vector<wchar_t> name(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!WcsGetDefaultColorProfile(wcsScope, id.c_str(), CPT_ICC, CPST_NONE, 0, bytes, name.data())) {
        *why = "Windows Color System gives no default profile: " + SystemErrorText(GetLastError());
        return false;
    }
    name.back() = L'\0';
    std::wstring file(name.data());
    if (file.empty()) {
        *why = "Windows Color System gives an empty default profile name";
        return false;
    }
    // A bare name lies in the system's colour folder.
    if (file.find(L'\\') == std::wstring::npos) {
        const std::wstring folder = ColorDirectory();
        if (folder.empty()) {
            *why = "the colour folder of '" + Utf8FromWide(file) + "' is unknown";
            return false;
        }
        file = folder + L"\\" + file;
    }
    *path = Utf8FromWide(file);
    return true;
}

bool DeviceContextProfile(const std::string& device, std::string* path, std::string* why) {
    const std::wstring name = WideFromUtf8(device);
    HDC dc = CreateDCW(name.c_str(), name.c_str(), nullptr, nullptr);
    if (dc == nullptr) {
        *why = "no device context for " + device + ": " + SystemErrorText(GetLastError());
        return false;
    }
    wchar_t file[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    const BOOL got = GetICMProfileW(dc, &size, file);
    const DWORD error = GetLastError();
    DeleteDC(dc);
    file[MAX_PATH] = L'\0';
    if (!got || file[0] == L'\0') {
        *why = "GDI names no profile for " + device + ": " + SystemErrorText(error);
        return false;
    }
    *path = Utf8FromWide(file);
    return true;
}

bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* why,
                   bool* missing) {
    if (missing != nullptr) *missing = false;
    const std::wstring name = WideFromUtf8(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing != nullptr) *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        *why = "'" + path + "': " + SystemErrorText(error);
        return false;
    }
    bool ok = true;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        *why = "'" + path + "' is not a regular file";
        ok = false;
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        *why = "'" + path + "' is larger than " + std::to_string(limit) + " bytes";
        ok = false;
    }
    if (ok) {
        bytes->assign(static_cast<size_t>(size.QuadPart), 0);
        size_t done = 0;
        while (ok && done < bytes->size()) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(bytes->size() - done);
            if (!ReadFile(file, bytes->data() + done, want, &got, nullptr) || got == 0) {
                *why = "'" + path + "' cannot be read whole";
                ok = false;
            }
            done += got;
        }
    }
    CloseHandle(file);
    return ok;
}

}  // namespace ambrel_platform
