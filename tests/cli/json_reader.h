// A small JSON reader for the tool's --json documents; throws on malformed text.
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

// The whole text must be one value (surrounding white space allowed).
JsonValue ParseJson(const std::string& text);

}  // namespace ambrel_cli_test
