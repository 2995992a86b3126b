#include "cli/json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace ambrel_cli_test {
namespace {

struct Parser {
    const std::string& s;
    size_t at = 0;

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at));
    }
    void Space() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
    }
    void Expect(char c) {
        Space();
        if (at >= s.size() || s[at] != c) Fail(std::string("expected '") + c + "'");
        ++at;
    }
    bool Literal(const char* word) {
        const std::string w = word;
        if (s.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
    std::string ParseString() {
        Expect('"');
        std::string out;
        while (true) {
            if (at >= s.size()) Fail("unterminated string");
            const char c = s[at++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size()) Fail("bad escape");
            const char e = s[at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (at + 4 > s.size()) Fail("bad \\u escape");
                    const long code = std::strtol(s.substr(at, 4).c_str(), nullptr, 16);
                    at += 4;
                    if (code >= 0x80) Fail("non-ASCII \\u escape");  // the tool writes none
                    out += static_cast<char>(code);
                    break;
                }
                default: Fail("bad escape");
            }
        }
    }
    JsonValue ParseValue() {
        Space();
        if (at >= s.size()) Fail("unexpected end");
        JsonValue v;
        const char c = s[at];
        if (c == '{') {
            v.kind = JsonValue::Kind::kObject;
            ++at;
            Space();
            if (at < s.size() && s[at] == '}') {
                ++at;
                return v;
            }
            while (true) {
                const std::string key = ParseString();
                Expect(':');
                if (v.members.count(key) != 0) Fail("duplicate key '" + key + "'");
                v.members[key] = ParseValue();
                Space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::kArray;
            ++at;
            Space();
            if (at < s.size() && s[at] == ']') {
                ++at;
                return v;
            }
            while (true) {
                v.items.push_back(ParseValue());
                Space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::kString;
            v.text = ParseString();
            return v;
        }
        if (Literal("true")) {
            v.kind = JsonValue::Kind::kBool;
            v.boolean = true;
            return v;
        }
        if (Literal("false")) {
            v.kind = JsonValue::Kind::kBool;
            return v;
        }
        if (Literal("null")) return v;
        const char* begin = s.c_str() + at;
        char* end = nullptr;
        v.number = std::strtod(begin, &end);
        if (end == begin || (c != '-' && (c < '0' || c > '9'))) Fail("unexpected character");
        at += static_cast<size_t>(end - begin);
        v.kind = JsonValue::Kind::kNumber;
        return v;
    }
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (kind != Kind::kObject) throw std::runtime_error("JSON: not an object (looking for " + key + ")");
    const auto it = members.find(key);
    if (it == members.end()) throw std::runtime_error("JSON: no member '" + key + "'");
    return it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
    if (kind != Kind::kArray || index >= items.size()) throw std::runtime_error("JSON: no item");
    return items[index];
}

double JsonValue::Number() const {
    if (kind != Kind::kNumber) throw std::runtime_error("JSON: not a number");
    return number;
}

const std::string& JsonValue::String() const {
    if (kind != Kind::kString) throw std::runtime_error("JSON: not a string");
    return text;
}

bool JsonValue::Bool() const {
    if (kind != Kind::kBool) throw std::runtime_error("JSON: not a boolean");
    return boolean;
}

JsonValue ParseJson(const std::string& text) {
    Parser p{text};
    JsonValue v = p.ParseValue();
    p.Space();
    if (p.at != text.size()) p.Fail("text after the value");
    return v;
}

}  // namespace ambrel_cli_test
