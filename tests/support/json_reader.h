// The JSON reader of the tool's tests. It holds a document to RFC 8259 to
// the letter (UTF-8 throughout: no overlong form, surrogate or byte past
// U+10FFFF; no raw control character in a string; every \u escape a code
// point, surrogates only in pairs; one value), so a --json document that
// reads here is one any reader takes. Throws on anything else.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ambrel_cli_test {

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool IsNull() const { return kind == Kind::kNull; }
    // Member or item access; throws when absent or of another kind.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](size_t index) const;
    bool Has(const std::string& key) const { return members.count(key) != 0; }
    double Number() const;
    const std::string& String() const;
    bool Bool() const;
};

// The whole text must be one value (surrounding white space allowed);
// std::runtime_error names the offset of the first fault.
JsonValue ParseJson(const std::string& text);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);

}  // namespace ambrel_cli_test
