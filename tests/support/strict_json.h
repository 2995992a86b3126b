// A JSON reader that holds a document to RFC 8259 to the letter: UTF-8
// throughout (no overlong form, surrogate or byte past U+10FFFF), no
// control character raw in a string, every \u escape a code point
// (surrogates only in pairs), one value. Strings come back as UTF-8.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ambrel_test {

struct StrictJson {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<StrictJson> items;
    std::map<std::string, StrictJson> members;

    // Member or item access; throws when absent or of another kind.
    const StrictJson& operator[](const std::string& key) const;
    const StrictJson& operator[](size_t index) const;
};

// Throws std::runtime_error naming the offset of the first fault.
StrictJson ParseStrictJson(const std::string& text);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);

}  // namespace ambrel_test
