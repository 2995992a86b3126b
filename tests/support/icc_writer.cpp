#include "support/icc_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ambrel_test {

uint32_t Sig(const char* text) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(text[i]);
    return v;
}

int32_t S15(double value) { return static_cast<int32_t>(std::lround(value * 65536.0)); }

void PutBe16(IccBytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutBe32(IccBytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void SetBe32(IccBytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

namespace {

IccBytes TagStart(const char* type, uint32_t reserved = 0) {
    IccBytes out;
    PutBe32(out, Sig(type));
    PutBe32(out, reserved);
    return out;
}

void PadTo4(IccBytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

IccBytes XyzTag(double X, double Y, double Z) { return XyzTagRaw({{S15(X), S15(Y), S15(Z)}}); }

IccBytes XyzTagRaw(const std::vector<std::array<int32_t, 3>>& numbers) {
    IccBytes out = TagStart("XYZ ");
    for (const auto& n : numbers) {
        for (int32_t v : n) PutBe32(out, static_cast<uint32_t>(v));
    }
    return out;
}

IccBytes CurvGammaTag(double gamma) {
    IccBytes out = TagStart("curv");
    PutBe32(out, 1);
    PutBe16(out, static_cast<uint16_t>(std::lround(gamma * 256.0)));
    return out;
}

IccBytes CurvTableTag(const std::vector<uint16_t>& entries) {
    IccBytes out = TagStart("curv");
    PutBe32(out, static_cast<uint32_t>(entries.size()));
    for (uint16_t v : entries) PutBe16(out, v);
    return out;
}

IccBytes DescTag(const std::string& text) {
    IccBytes out = TagStart("desc");
    PutBe32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    PutBe32(out, 0);  // Unicode language code
    PutBe32(out, 0);  // Unicode count
    PutBe16(out, 0);  // ScriptCode code
    out.push_back(0);  // ScriptCode count
    out.insert(out.end(), 67, 0);
    return out;
}

IccBytes TextTag(const std::string& text) {
    IccBytes out = TagStart("text");
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

IccBytes RawTag(const char* type, const IccBytes& body) {
    IccBytes out = TagStart(type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

IccBytes ParaTag(uint16_t function, const std::vector<double>& parameters) {
    IccBytes out = TagStart("para");
    PutBe16(out, function);
    PutBe16(out, 0);
    for (double p : parameters) PutBe32(out, static_cast<uint32_t>(S15(p)));
    return out;
}

IccBytes Sf32Tag(const std::vector<double>& values) {
    IccBytes out = TagStart("sf32");
    for (double v : values) PutBe32(out, static_cast<uint32_t>(S15(v)));
    return out;
}

IccBytes ChadTag(const std::array<std::array<double, 3>, 3>& matrix) {
    std::vector<double> values;
    for (const auto& row : matrix) values.insert(values.end(), row.begin(), row.end());
    return Sf32Tag(values);
}

IccBytes ChrmTag(uint16_t colorant, const std::vector<std::array<double, 2>>& xy) {
    IccBytes out = TagStart("chrm");
    PutBe16(out, static_cast<uint16_t>(xy.size()));
    PutBe16(out, colorant);
    for (const auto& c : xy) {
        PutBe32(out, static_cast<uint32_t>(std::lround(c[0] * 65536.0)));
        PutBe32(out, static_cast<uint32_t>(std::lround(c[1] * 65536.0)));
    }
    return out;
}

MlucRecord Localized(const char* language, const char* country, std::u16string text) {
    MlucRecord r;
    r.language = language;
    r.country = country;
    r.text = std::move(text);
    return r;
}

uint16_t LanguageCode(const std::string& code) {
    return static_cast<uint16_t>((static_cast<uint8_t>(code.at(0)) << 8) |
                                 static_cast<uint8_t>(code.at(1)));
}

namespace {

void PutUtf16(IccBytes& out, const std::u16string& text) {
    for (char16_t c : text) PutBe16(out, static_cast<uint16_t>(c));
}

// The body of a multiLocalizedUnicodeType after its type signature and
// reserved word; offsets count from base, the place the tag would begin.
IccBytes MlucBody(const std::vector<MlucRecord>& records, uint32_t recordSize, size_t base) {
    IccBytes out;
    PutBe32(out, static_cast<uint32_t>(records.size()));
    PutBe32(out, recordSize);
    const size_t directoryEnd = base + 16 + records.size() * recordSize;
    size_t at = directoryEnd;
    for (const MlucRecord& r : records) {
        const size_t recordStart = out.size();
        PutBe16(out, LanguageCode(r.language));
        PutBe16(out, LanguageCode(r.country));
        PutBe32(out, r.length.value_or(static_cast<uint32_t>(2 * r.text.size())));
        PutBe32(out, r.offset.value_or(static_cast<uint32_t>(at - base)));
        out.resize(recordStart + recordSize, 0);
        at += 2 * r.text.size();
    }
    for (const MlucRecord& r : records) PutUtf16(out, r.text);
    return out;
}

}  // namespace

IccBytes MlucTag(const std::vector<MlucRecord>& records, uint32_t recordSize) {
    IccBytes out = TagStart("mluc");
    const IccBytes body = MlucBody(records, recordSize, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

size_t DictField(uint32_t recordLength, size_t record, size_t field) {
    return 16 + record * recordLength + 4 * field;
}

IccBytes DictTag(const std::vector<DictEntry>& entries, uint32_t recordLength) {
    IccBytes out = TagStart("dict");
    PutBe32(out, static_cast<uint32_t>(entries.size()));
    PutBe32(out, recordLength);
    out.resize(16 + entries.size() * recordLength, 0);
    auto place = [&out](size_t field, const IccBytes& data) {
        SetBe32(out, field, data.empty() ? 0 : static_cast<uint32_t>(out.size()));
        SetBe32(out, field + 4, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    };
    auto utf16 = [](const std::u16string& text) {
        IccBytes b;
        PutUtf16(b, text);
        return b;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const DictEntry& e = entries[i];
        place(DictField(recordLength, i, 0), utf16(e.name));
        place(DictField(recordLength, i, 2), utf16(e.value));
        if (recordLength >= 24 && !e.displayName.empty()) {
            place(DictField(recordLength, i, 4), MlucBody(e.displayName, 12, out.size() - 8));
        }
        if (recordLength >= 32 && !e.displayValue.empty()) {
            place(DictField(recordLength, i, 6), MlucBody(e.displayValue, 12, out.size() - 8));
        }
    }
    return out;
}

IccBytes PanelMetadataTag(uint32_t recordLength) {
    const std::vector<DictEntry> entries = {
        {u"EDID_md5", u"3a5f0c1e9b7d24c68e0f1a2b3c4d5e6f", {}, {}},
        {u"EDID_mnft", u"QALU",
         {Localized("en", "US", u"Manufacturer"), Localized("de", "DE", u"Hersteller")},
         {Localized("en", "US", u"QALU Displays")}},
        {u"DATA_source", u"calib", {Localized("en", "US", u"Data source")},
         {Localized("en", "US", u"Calibration")}},
        {u"CMF_product", u"Claroma", {}, {}},
    };
    return DictTag(entries, recordLength);
}

IccBytes PrivateUcmiTag() {
    IccBytes tag = RawTag("ucmI", {0, 0, 0, 0x10, 'Q', 'A', 'L', 'U', 0, 1, 0, 2});
    SetBe32(tag, 4, Sig("Ucmi"));
    return tag;
}

uint16_t VcgtPattern(int channel, int entry) {
    return static_cast<uint16_t>(entry * 257 - channel * 97 * (entry % 3) + channel);
}

IccBytes VcgtTableTag(const VcgtTable& table) {
    IccBytes out = TagStart("vcgt", table.reserved);
    PutBe32(out, table.gammaType);
    PutBe16(out, table.channels);
    PutBe16(out, table.entryCount);
    PutBe16(out, table.entrySize);
    std::vector<uint16_t> entries = table.entries;
    if (entries.empty()) {
        for (int c = 0; c < table.channels; ++c) {
            for (int i = 0; i < table.entryCount; ++i) {
                const uint16_t v = VcgtPattern(c, i);
                entries.push_back(table.entrySize == 1 ? static_cast<uint16_t>(v >> 8) : v);
            }
        }
    }
    for (uint16_t v : entries) {
        if (table.entrySize == 1) {
            out.push_back(static_cast<uint8_t>(v));
        } else {
            PutBe16(out, v);
        }
    }
    return out;
}

IccBytes VcgtFormulaTag(const VcgtFormula& formula) {
    IccBytes out = TagStart("vcgt", formula.reserved);
    PutBe32(out, 1);
    for (int c = 0; c < 3; ++c) {
        PutBe32(out, static_cast<uint32_t>(std::lround(formula.gamma[c] * 65536.0)));
        PutBe32(out, static_cast<uint32_t>(std::lround(formula.minimum[c] * 65536.0)));
        PutBe32(out, static_cast<uint32_t>(std::lround(formula.maximum[c] * 65536.0)));
    }
    return out;
}

IccBytes WithReserved(IccBytes tag, uint32_t reserved) {
    SetBe32(tag, 4, reserved);
    return tag;
}

IccBytes WriteIcc(const IccProfileLayout& layout) {
    IccBytes out(128, 0);
    SetBe32(out, 4, layout.cmmId);
    SetBe32(out, 8, layout.version);
    SetBe32(out, 12, layout.deviceClass);
    SetBe32(out, 16, layout.colorSpace);
    SetBe32(out, 20, layout.pcs);
    // 2026-01-01 00:00:00
    out[24] = 0x07; out[25] = 0xEA; out[27] = 1; out[29] = 1;
    SetBe32(out, 36, layout.magic);
    SetBe32(out, 48, layout.manufacturer);
    SetBe32(out, 52, layout.model);
    for (int i = 0; i < 3; ++i) SetBe32(out, 68 + 4 * i, static_cast<uint32_t>(layout.illuminant[i]));
    SetBe32(out, 80, layout.creator);

    const size_t count = layout.tags.size();
    PutBe32(out, layout.tagCount.value_or(static_cast<uint32_t>(count)));
    const size_t tableAt = out.size();
    out.resize(tableAt + 12 * count, 0);

    std::vector<uint32_t> offsets(count), sizes(count);
    for (size_t i = 0; i < count; ++i) {
        const IccTagEntry& tag = layout.tags[i];
        if (tag.linkTo >= 0) {
            offsets[i] = offsets[tag.linkTo];
            sizes[i] = sizes[tag.linkTo];
        } else {
            PadTo4(out);
            offsets[i] = static_cast<uint32_t>(out.size());
            sizes[i] = static_cast<uint32_t>(tag.data.size());
            out.insert(out.end(), tag.data.begin(), tag.data.end());
        }
    }
    out.insert(out.end(), layout.trailingBytes, 0);
    for (size_t i = 0; i < count; ++i) {
        const IccTagEntry& tag = layout.tags[i];
        SetBe32(out, tableAt + 12 * i, tag.signature);
        SetBe32(out, tableAt + 12 * i + 4, tag.offset.value_or(offsets[i]));
        SetBe32(out, tableAt + 12 * i + 8, tag.size.value_or(sizes[i]));
    }
    SetBe32(out, 0, layout.sizeField.value_or(static_cast<uint32_t>(out.size())));
    return out;
}

IccProfileLayout MakerProfileLayout(const MakerProfileOptions& o) {
    IccProfileLayout layout;
    std::vector<uint16_t> curve(256);
    for (int i = 0; i < 256; ++i) {
        curve[i] = static_cast<uint16_t>(std::lround(std::pow(i / 255.0, 2.2) * 65535.0));
    }
    auto add = [&](const char* sig, IccBytes data, int linkTo = -1) {
        for (const std::string& omitted : o.omit) {
            if (omitted == sig) return;
        }
        IccTagEntry entry;
        entry.signature = Sig(sig);
        entry.data = std::move(data);
        entry.linkTo = linkTo;
        layout.tags.push_back(std::move(entry));
    };
    add("desc", DescTag("QALU panel"));
    add("cprt", TextTag("No copyright, test data"));
    add("wtpt", XyzTag(o.white[0], o.white[1], o.white[2]));
    add("rXYZ", XyzTag(o.red[0], o.red[1], o.red[2]));
    add("gXYZ", XyzTag(o.green[0], o.green[1], o.green[2]));
    add("bXYZ", XyzTag(o.blue[0], o.blue[1], o.blue[2]));
    add("rTRC", CurvTableTag(curve));
    const int trc = FindEntry(layout, "rTRC");
    add("gTRC", trc >= 0 ? IccBytes{} : CurvTableTag(curve), trc);
    add("bTRC", trc >= 0 ? IccBytes{} : CurvTableTag(curve), trc);
    if (o.withVcgt) add("vcgt", VcgtTableTag(o.vcgt));
    return layout;
}

IccBytes MakerProfileBytes(const MakerProfileOptions& options) {
    return WriteIcc(MakerProfileLayout(options));
}

int FindEntry(const IccProfileLayout& layout, const char* sig) {
    for (size_t i = 0; i < layout.tags.size(); ++i) {
        if (layout.tags[i].signature == Sig(sig)) return static_cast<int>(i);
    }
    return -1;
}

void WriteFile(const std::string& path, const IccBytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace ambrel_test
