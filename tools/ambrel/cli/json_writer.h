// A small streaming JSON writer for the tool's --json output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// Commas and nesting are tracked here; the caller only opens, names and
// closes. Every key and string goes through JsonEscape, so the document is
// valid UTF-8 JSON whatever bytes it is given.
class JsonWriter {
public:
    void BeginObject(const char* key = nullptr);
    void EndObject();
    void BeginArray(const char* key = nullptr);
    void EndArray();

    void String(const char* key, const std::string& value);
    void Number(const char* key, double value);  // non-finite values become null
    void Integer(const char* key, int64_t value);
    void Bool(const char* key, bool value);
    void Null(const char* key);

    // Composite values used by several commands.
    void Xyz(const char* key, const XYZ& value);
    void Xy(const char* key, const Chromaticity& value);
    void Gains(const char* key, const GainTriple& value);
    void Ramp(const char* key, const ColorRamp& ramp);
    void StringList(const char* key, const std::vector<std::string>& values);

    // The document so far, with a final line end once everything is closed.
    std::string Text() const;

private:
    void Key(const char* key);
    std::string out_;
    std::vector<bool> first_;  // one entry per open object or array
};

// The inside of a JSON string for any bytes: always UTF-8 and RFC 8259 text.
// Ill-formed UTF-8 is written as U+FFFD (one for each maximal ill-formed
// subpart), control characters as \u00XX or their short escapes.
std::string JsonEscape(const std::string& text);

}  // namespace ambrel_tool
