#include "cli/json_writer.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "cli/utf8_text.h"

namespace ambrel_tool {

std::string JsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char escape[8];
    size_t at = 0;
    while (at < text.size()) {
        const Utf8Step step = NextUtf8(text, at);
        if (!step.valid) {
            // RFC 8259 text is UTF-8: an ill-formed subpart becomes one U+FFFD.
            out += "\\ufffd";
        } else if (step.codePoint == '"') {
            out += "\\\"";
        } else if (step.codePoint == '\\') {
            out += "\\\\";
        } else if (step.codePoint == '\n') {
            out += "\\n";
        } else if (step.codePoint == '\r') {
            out += "\\r";
        } else if (step.codePoint == '\t') {
            out += "\\t";
        } else if (ActsRatherThanShows(step.codePoint)) {
            // Escaped even where JSON would allow them raw, so the document
            // is as safe to show on a terminal as the text form.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(step.codePoint));
            out += escape;
        } else {
            out.append(text, at, step.length);
        }
        at += step.length;
    }
    return out;
}

void JsonWriter::Key(const char* key) {
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
    if (key != nullptr) {
        out_ += '"';
        out_ += JsonEscape(key);
        out_ += "\":";
    }
}

void JsonWriter::BeginObject(const char* key) {
    Key(key);
    out_ += '{';
    first_.push_back(true);
}

void JsonWriter::EndObject() {
    out_ += '}';
    first_.pop_back();
}

void JsonWriter::BeginArray(const char* key) {
    Key(key);
    out_ += '[';
    first_.push_back(true);
}

void JsonWriter::EndArray() {
    out_ += ']';
    first_.pop_back();
}

void JsonWriter::String(const char* key, const std::string& value) {
    Key(key);
    out_ += '"';
    out_ += JsonEscape(value);
    out_ += '"';
}

void JsonWriter::Number(const char* key, double value) {
    Key(key);
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    // The shortest text that reads back as the same double.
    char buffer[40];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void JsonWriter::Integer(const char* key, int64_t value) {
    Key(key);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    out_ += buffer;
}

void JsonWriter::Bool(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
}

void JsonWriter::Null(const char* key) {
    Key(key);
    out_ += "null";
}

void JsonWriter::Xyz(const char* key, const XYZ& value) {
    BeginObject(key);
    Number("X", value.X);
    Number("Y", value.Y);
    Number("Z", value.Z);
    EndObject();
}

void JsonWriter::Xy(const char* key, const Chromaticity& value) {
    BeginObject(key);
    Number("x", value.x);
    Number("y", value.y);
    EndObject();
}

void JsonWriter::Gains(const char* key, const GainTriple& value) {
    BeginObject(key);
    Number("red", value.red);
    Number("green", value.green);
    Number("blue", value.blue);
    EndObject();
}

void JsonWriter::Ramp(const char* key, const ColorRamp& ramp) {
    static const char* const kPlanes[AMBREL_RAMP_PLANES] = {"red", "green", "blue"};
    BeginObject(key);
    for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
        BeginArray(kPlanes[p]);
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) Integer(nullptr, ramp.plane[p][i]);
        EndArray();
    }
    EndObject();
}

void JsonWriter::StringList(const char* key, const std::vector<std::string>& values) {
    BeginArray(key);
    for (const std::string& v : values) String(nullptr, v);
    EndArray();
}

std::string JsonWriter::Text() const { return first_.empty() ? out_ + '\n' : out_; }

}  // namespace ambrel_tool
