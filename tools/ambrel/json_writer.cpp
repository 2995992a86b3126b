#include "json_writer.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace ambrel_tool {

std::string JsonEscape(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += ch;
                }
        }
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
