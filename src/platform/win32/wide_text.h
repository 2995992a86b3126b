// UTF-8 inside the tool, UTF-16 at the Windows calls: the two conversions.
#pragma once

#include <string>

namespace ambrel_platform {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text);

// A Windows error code in words ("Access is denied. (5)").
std::string SystemErrorText(unsigned long code);

}  // namespace ambrel_platform
