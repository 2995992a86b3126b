#include "platform/win32/program_paths.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {

std::string ProgramPath() {
    // Long paths: grow the buffer until the name fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], size);
        if (n == 0) return std::string();
        if (n < size) {
            path.resize(n);
            return Utf8FromWide(path);
        }
    }
    return std::string();
}

std::string RoamingAppDataFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return std::string();
    folder[MAX_PATH] = L'\0';
    return Utf8FromWide(folder);
}

std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace ambrel_platform
