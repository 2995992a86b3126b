#include "platform/win32/utf8_path_open.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace ambrel_platform {

int OpenUtf8Path(const std::string& path, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Strictly: a byte that is not UTF-8 must not open another file by a
    // replacement character.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                      nullptr, 0);
    if (n <= 0) {
        errno = EINVAL;
        return -1;
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), &wide[0], n);
    if (wide.find(L'\0') != std::wstring::npos) {
        errno = EINVAL;
        return -1;
    }
    return ::_wopen(wide.c_str(), flags);
}

}  // namespace ambrel_platform
