// WideCharToMultiByte for the POSIX build. The ANSI code page here is
// ISO 8859-1: U+0000..U+00FF become the byte of the same value, anything
// else the default character, so the bytes of a sysfs text round-trip.
#include <cwchar>

#include "platform/posix/display_api.h"

int WINAPI WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWCH wideText, int wideCount,
                               LPSTR multiByteText, int multiByteCount, LPCCH defaultChar,
                               LPBOOL usedDefaultChar) {
    if (codePage != CP_ACP || wideText == nullptr || wideCount == 0 || wideCount < -1 ||
        multiByteCount < 0 || (multiByteCount > 0 && multiByteText == nullptr)) {
        return 0;
    }
    // -1: the text is NUL-terminated and the terminator is converted too.
    const size_t count = (wideCount == -1) ? std::wcslen(wideText) + 1 : size_t(wideCount);
    if (count > size_t(0x7FFFFFFF)) return 0;
    if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
    if (multiByteCount == 0) return static_cast<int>(count);

    const char substitute = (defaultChar != nullptr) ? *defaultChar : '?';
    const size_t room = size_t(multiByteCount);
    for (size_t i = 0; i < count && i < room; ++i) {
        const uint32_t c = static_cast<uint32_t>(wideText[i]);
        if (c <= 0xFF) {
            multiByteText[i] = static_cast<char>(c);
        } else {
            multiByteText[i] = substitute;
            if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
        }
    }
    // Like Windows: a buffer that is too small is filled as far as it goes
    // and the call fails, leaving the text unterminated.
    if (count > room) return 0;
    return static_cast<int>(count);
}
