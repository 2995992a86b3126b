#include "platform/win32/user_autostart.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {
namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// A logon command longer than this is none we wrote.
constexpr DWORD kMostCommandBytes = 32 * 1024;

}  // namespace

bool WriteLogonCommand(const std::string& name, const std::string& command, std::string* why) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        const std::wstring value = WideFromUtf8(command);
        result = RegSetValueExW(key, WideFromUtf8(name).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (result == ERROR_SUCCESS) return true;
    *why = "the logon command cannot be written: " + SystemErrorText(static_cast<unsigned long>(result));
    return false;
}

bool RemoveLogonCommand(const std::string& name, bool* removed, std::string* why) {
    *removed = false;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
    if (result == ERROR_FILE_NOT_FOUND) return true;
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueW(key, WideFromUtf8(name).c_str());
        RegCloseKey(key);
    }
    if (result == ERROR_FILE_NOT_FOUND) return true;
    if (result == ERROR_SUCCESS) {
        *removed = true;
        return true;
    }
    *why = "the logon command cannot be removed: " + SystemErrorText(static_cast<unsigned long>(result));
    return false;
}

bool ReadLogonCommand(const std::string& name, std::string* command, bool* present, std::string* why) {
    *present = false;
    DWORD size = 0;
    const std::wstring value = WideFromUtf8(name);
    LONG result = RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) return true;
    if (result == ERROR_SUCCESS && size > kMostCommandBytes) result = ERROR_MORE_DATA;
    if (result == ERROR_SUCCESS) {
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
        result = RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size);
        if (result == ERROR_SUCCESS) {
            text.back() = L'\0';
            *command = Utf8FromWide(text.data());
            *present = true;
            return true;
        }
    }
    *why = "the logon command cannot be read: " + SystemErrorText(static_cast<unsigned long>(result));
    return false;
}

}  // namespace ambrel_platform
