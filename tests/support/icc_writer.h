// A byte-level ICC profile writer for fixtures, damaged ones included: every
// header field, directory entry and reserved word can be set by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ambrel_test {

using IccBytes = std::vector<uint8_t>;

// Four characters packed big-endian, first character in the top byte.
uint32_t Sig(const char* text);
// s15Fixed16Number nearest to value.
int32_t S15(double value);

void PutBe16(IccBytes& out, uint16_t v);
void PutBe32(IccBytes& out, uint32_t v);
void SetBe32(IccBytes& out, size_t at, uint32_t v);

// ---------------------------------------------------------------- tag bodies
// Each is the whole tag: type signature, reserved word, then the data.

IccBytes XyzTag(double X, double Y, double Z);
IccBytes XyzTagRaw(const std::vector<std::array<int32_t, 3>>& numbers);
IccBytes CurvGammaTag(double gamma);
IccBytes CurvTableTag(const std::vector<uint16_t>& entries);
IccBytes DescTag(const std::string& text);  // v2 textDescriptionType
IccBytes TextTag(const std::string& text);  // textType
// Any type signature with a raw body (unknown or private types).
IccBytes RawTag(const char* type, const IccBytes& body);

// parametricCurveType: function type and its s15Fixed16 parameters.
IccBytes ParaTag(uint16_t function, const std::vector<double>& parameters);
// s15Fixed16ArrayType ('chad' holds the 3 x 3 adaptation matrix, row by row).
IccBytes Sf32Tag(const std::vector<double>& values);
// 'chad' as v4 profiles carry it: the matrix that took the panel white to the
// PCS illuminant, rows in order, each entry the nearest s15Fixed16Number.
IccBytes ChadTag(const std::array<std::array<double, 3>, 3>& matrix);
// chromaticityType: colorant code, then x, y of each channel (u16Fixed16).
IccBytes ChrmTag(uint16_t colorant, const std::vector<std::array<double, 2>>& xy);

// One record of a multiLocalizedUnicodeType. The directory entry may be set
// by hand; by default it gives the string's own place and length.
struct MlucRecord {
    std::string language = "en";
    std::string country = "US";
    std::u16string text;
    std::optional<uint32_t> offset;  // from the first byte of the tag
    std::optional<uint32_t> length;  // in bytes
};
MlucRecord Localized(const char* language, const char* country, std::u16string text);
// 'mluc', reserved word, record count, record size, records, UTF-16BE strings.
IccBytes MlucTag(const std::vector<MlucRecord>& records, uint32_t recordSize = 12);
// Two-letter codes packed as the record holds them.
uint16_t LanguageCode(const std::string& code);

// One name-value pair of a dictType ('meta'). Display name and value are
// localized texts; with none given the record leaves them undefined (0, 0).
struct DictEntry {
    std::u16string name;
    std::u16string value;
    std::vector<MlucRecord> displayName;
    std::vector<MlucRecord> displayValue;
};
// 'dict', reserved word, count, record length (16: name and value; 24: and a
// display name; 32: and a display value), the records (offset, size pairs
// from the first byte of the tag), then the strings in record order. Display
// names and values are written as Little CMS reads and writes them: a
// multiLocalizedUnicodeType without its type signature and reserved word,
// offsets inside counted as though they were there.
IccBytes DictTag(const std::vector<DictEntry>& entries, uint32_t recordLength = 32);
// Where field k (0 name offset, 1 name size, 2 value offset, ...) of record i
// lies in a dictType tag.
size_t DictField(uint32_t recordLength, size_t record, size_t field);
// Panel metadata as colour management tools write it into 'meta': four
// pairs; records 1 and 2 have display names (and, at length 32, values).
IccBytes PanelMetadataTag(uint32_t recordLength = 32);
// A maker's private tag type: text where the reserved word would be.
IccBytes PrivateUcmiTag();

struct VcgtTable {
    uint32_t reserved = 0;
    uint32_t gammaType = 0;
    uint16_t channels = 3;
    uint16_t entryCount = 256;
    uint16_t entrySize = 2;
    // Written in order, each value as entrySize bytes (1: the low byte;
    // anything else: two bytes big-endian). Empty: channels x 256 entries of
    // a test pattern (VcgtPattern).
    std::vector<uint16_t> entries;
};
IccBytes VcgtTableTag(const VcgtTable& table);
// A distinct value for channel c, entry i, so misplaced entries show.
uint16_t VcgtPattern(int channel, int entry);

struct VcgtFormula {
    uint32_t reserved = 0;
    // Red, green, blue: gamma, minimum, maximum as u16Fixed16 numbers.
    double gamma[3] = {1.0, 1.0, 1.0};
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {1.0, 1.0, 1.0};
};
IccBytes VcgtFormulaTag(const VcgtFormula& formula);

// Sets the reserved word (bytes 4..7) of a tag.
IccBytes WithReserved(IccBytes tag, uint32_t reserved);

// ---------------------------------------------------------------- profile

struct IccTagEntry {
    uint32_t signature = 0;
    IccBytes data;
    // Directory overrides; by default the writer places the data after the
    // previous tag, on a 4-byte boundary, and gives its true size.
    std::optional<uint32_t> offset;
    std::optional<uint32_t> size;
    // Shares the data of an earlier entry (same offset and size) instead.
    int linkTo = -1;
};

struct IccProfileLayout {
    std::optional<uint32_t> sizeField;  // default: the written length
    uint32_t cmmId = 0;
    uint32_t version = 0x02100000;
    uint32_t deviceClass = Sig("mntr");
    uint32_t colorSpace = Sig("RGB ");
    uint32_t pcs = Sig("XYZ ");
    uint32_t magic = Sig("acsp");
    uint32_t manufacturer = Sig("QALU");
    uint32_t model = 0;
    uint32_t creator = Sig("QALU");
    // D50 as ICC profiles store it.
    std::array<int32_t, 3> illuminant = {0xF6D6, 0x10000, 0xD32D};
    std::optional<uint32_t> tagCount;   // default: tags.size()
    std::vector<IccTagEntry> tags;
    size_t trailingBytes = 0;           // zero bytes after the last tag
};

IccBytes WriteIcc(const IccProfileLayout& layout);

// ------------------------------------------------------- the maker's profile

struct MakerProfileOptions {
    std::array<double, 3> red = {0.4361, 0.2225, 0.0139};
    std::array<double, 3> green = {0.3851, 0.7169, 0.0971};
    std::array<double, 3> blue = {0.1431, 0.0606, 0.7141};
    std::array<double, 3> white = {0.9505, 1.0, 1.089};
    bool withVcgt = true;
    VcgtTable vcgt;
    // Tags left out of the profile, by signature text.
    std::vector<std::string> omit;
};

// A valid maker ('QALU') display profile: desc, cprt, wtpt, the three
// colorants, one shared 256-entry curve as rTRC/gTRC/bTRC, and 'vcgt'.
IccProfileLayout MakerProfileLayout(const MakerProfileOptions& options = {});
IccBytes MakerProfileBytes(const MakerProfileOptions& options = {});

// Index of the entry with this signature in layout.tags, or -1.
int FindEntry(const IccProfileLayout& layout, const char* sig);

void WriteFile(const std::string& path, const IccBytes& bytes);


}  // namespace ambrel_test
