#include "support/json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace ambrel_cli_test {
namespace {

// The length of the well-formed UTF-8 sequence at s[at], 0 when there is none
// (the ranges of Unicode's table 3-7).
size_t Utf8Length(const std::string& s, size_t at) {
    const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c == 0xE0) {
        n = 3, lo = 0xA0;
    } else if (c == 0xED) {
        n = 3, hi = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) {
        n = 3;
    } else if (c == 0xF0) {
        n = 4, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        n = 4;
    } else if (c == 0xF4) {
        n = 4, hi = 0x8F;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    if (b(at + 1) < lo || b(at + 1) > hi) return 0;
    for (size_t i = 2; i < n; ++i) {
        if (b(at + i) < 0x80 || b(at + i) > 0xBF) return 0;
    }
    return n;
}

void Append(unsigned long c, std::string* out) {
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | (c >> 18));
        *out += char(0x80 | ((c >> 12) & 0x3F));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

struct Reader {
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
    unsigned long Hex4() {
        if (at + 4 > s.size()) Fail("short \\u escape");
        unsigned long v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s[at++];
            v <<= 4;
            if (h >= '0' && h <= '9') {
                v |= unsigned(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                v |= unsigned(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                v |= unsigned(h - 'A' + 10);
            } else {
                Fail("bad hex digit");
            }
        }
        return v;
    }
    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (at >= s.size()) Fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s[at]);
            if (c == '"') {
                ++at;
                return out;
            }
            if (c < 0x20) Fail("raw control character in a string");
            if (c != '\\') {
                const size_t n = Utf8Length(s, at);
                if (n == 0) Fail("ill-formed UTF-8");
                out.append(s, at, n);
                at += n;
                continue;
            }
            if (++at >= s.size()) Fail("bad escape");
            const char e = s[at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned long code = Hex4();
                    if (code >= 0xDC00 && code <= 0xDFFF) Fail("lone low surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (at + 2 > s.size() || s[at] != '\\' || s[at + 1] != 'u') Fail("lone high surrogate");
                        at += 2;
                        const unsigned long low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("high surrogate without its low one");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Append(code, &out);
                    break;
                }
                default: Fail("bad escape");
            }
        }
    }
    bool Literal(const char* word) {
        const std::string w = word;
        if (s.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
    double Number() {
        const size_t begin = at;
        const auto digits = [this] {
            size_t n = 0;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at, ++n;
            return n;
        };
        if (at < s.size() && s[at] == '-') ++at;
        if (at < s.size() && s[at] == '0') {
            ++at;
        } else if (digits() == 0) {
            Fail("bad number");
        }
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (digits() == 0) Fail("bad fraction");
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
            if (digits() == 0) Fail("bad exponent");
        }
        return std::strtod(s.substr(begin, at - begin).c_str(), nullptr);
    }
    JsonValue Value(int depth) {
        if (depth > 64) Fail("nested too deep");
        Space();
        if (at >= s.size()) Fail("unexpected end");
        JsonValue v;
        const char c = s[at];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            v.kind = object ? JsonValue::Kind::kObject : JsonValue::Kind::kArray;
            ++at;
            Space();
            if (at < s.size() && s[at] == (object ? '}' : ']')) {
                ++at;
                return v;
            }
            for (;;) {
                if (object) {
                    const std::string key = String();
                    Expect(':');
                    if (v.members.count(key) != 0) Fail("duplicate key");
                    v.members[key] = Value(depth + 1);
                } else {
                    v.items.push_back(Value(depth + 1));
                }
                Space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(object ? '}' : ']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::kString;
            v.text = String();
        } else if (Literal("true") || Literal("false")) {
            v.kind = JsonValue::Kind::kBool;
            v.boolean = s[at - 1] == 'e' && s[at - 2] == 'u';
        } else if (Literal("null")) {
            v.kind = JsonValue::Kind::kNull;
        } else {
            v.kind = JsonValue::Kind::kNumber;
            v.number = Number();
        }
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
    Reader r{text};
    JsonValue v = r.Value(0);
    r.Space();
    if (r.at != text.size()) r.Fail("text after the value");
    return v;
}

bool IsUtf8(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = Utf8Length(bytes, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

}  // namespace ambrel_cli_test
