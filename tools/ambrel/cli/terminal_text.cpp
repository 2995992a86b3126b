#include "cli/terminal_text.h"

#include <cstdarg>
#include <vector>

#include "cli/utf8_text.h"

namespace ambrel_tool {
namespace {

// On Windows the backslash separates every name shown (\\.\DISPLAY1,
// C:\Users\...): it is kept as it is there, and only the escapes of the
// bytes that would act on the console stand out.
#if defined(_WIN32)
constexpr bool kDoubleBackslash = false;
#else
constexpr bool kDoubleBackslash = true;
#endif

}  // namespace

std::string TerminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char escape[16];
    size_t at = 0;
    while (at < text.size()) {
        const Utf8Step step = NextUtf8(text, at);
        if (!step.valid || (step.codePoint >= 0x80 && step.codePoint <= 0x9F) || step.codePoint < 0x20 ||
            step.codePoint == 0x7F) {
            // Byte by byte: a C1 control's two bytes, or the ill-formed ones.
            for (size_t i = 0; i < step.length; ++i) {
                std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at + i]));
                out += escape;
            }
        } else if (ActsRatherThanShows(step.codePoint)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(step.codePoint));
            out += escape;
        } else if (step.codePoint == '\\' && kDoubleBackslash) {
            out += "\\\\";
        } else {
            out.append(text, at, step.length);
        }
        at += step.length;
    }
    return out;
}

std::string Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return out;
}

void PrintLine(std::FILE* stream, const std::string& line) {
    const std::string shown = TerminalText(line);
    std::fwrite(shown.data(), 1, shown.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace ambrel_tool
