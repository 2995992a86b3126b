#include "cli/utf8_text.h"

namespace ambrel_tool {

Utf8Step NextUtf8(const std::string& text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    Utf8Step step;
    if (lead < 0x80) {
        step.valid = true;
        step.codePoint = lead;
        return step;
    }
    // The well-formed sequences (Unicode table 3-7): the lead byte fixes the
    // length and the range of the second byte; later bytes are 80..BF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return step;  // a continuation byte, C0, C1 or F5..FF: never a lead
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            step.length = i;
            return step;
        }
        const unsigned char b = byte(at + i);
        const unsigned char from = i == 1 ? low : 0x80, to = i == 1 ? high : 0xBF;
        if (b < from || b > to) {
            step.length = i;
            return step;
        }
        code = (code << 6) | (b & 0x3Fu);
    }
    step.valid = true;
    step.codePoint = code;
    step.length = length;
    return step;
}

bool ActsRatherThanShows(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace ambrel_tool
