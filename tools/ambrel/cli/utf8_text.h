// UTF-8 read one code point at a time, for text that comes from outside the
// tool (an X server's output names, a profile's description): whether its
// bytes are UTF-8 is never assumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ambrel_tool {

struct Utf8Step {
    bool valid = false;
    uint32_t codePoint = 0;  // when valid
    // Bytes taken: the sequence when valid; else the longest start of a
    // well-formed sequence found there (at least 1), which counts as one
    // ill-formed subpart (Unicode's "maximal subpart" practice).
    size_t length = 1;
};

// The code point at text[at] (at < text.size()). Overlong forms, surrogates
// and anything past U+10FFFF are ill-formed.
Utf8Step NextUtf8(const std::string& text, size_t at);

// Code points that act on a terminal or on the text around them rather
// than show: C0 controls, DEL, C1 controls (U+009B is a CSI to many
// terminals), the bidirectional controls, and the line and paragraph
// separators. Both the text and the JSON forms write these escaped.
bool ActsRatherThanShows(uint32_t codePoint);

}  // namespace ambrel_tool
