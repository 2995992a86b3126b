// Writes the seed corpora of the profile fuzz targets into <dir>/<target>/,
// built with the same fixture writer as the tests: sound maker profiles and
// one of each kind of damage the reader has rules for.
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/icc_writer.h"

using namespace ambrel_test;

namespace {

using Seeds = std::vector<std::pair<std::string, IccBytes>>;

uint32_t Be32(const IccBytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

Seeds VcgtSeeds() {
    Seeds seeds;
    auto add = [&seeds](const std::string& name, const IccBytes& tag, uint32_t size) {
        IccBytes input;
        PutBe32(input, size);  // the directory's size for the tag
        input.insert(input.end(), tag.begin(), tag.end());
        seeds.emplace_back(name, input);
    };
    auto table = [](uint16_t channels, uint16_t entryCount, uint16_t entrySize) {
        VcgtTable t;
        t.channels = channels;
        t.entryCount = entryCount;
        t.entrySize = entrySize;
        return t;
    };
    const IccBytes usual = VcgtTableTag(VcgtTable{});
    add("three_channels_two_bytes", usual, uint32_t(usual.size()));
    add("size_19", usual, 19);
    add("size_20", usual, 20);
    add("one_channel", VcgtTableTag(table(1, 256, 2)), 20);
    add("no_channel", VcgtTableTag(table(0, 256, 2)), 20);
    add("five_channels", VcgtTableTag(table(5, 256, 2)), 20);
    add("entry_size_1", VcgtTableTag(table(3, 256, 1)), 800);
    add("entry_size_0", VcgtTableTag(table(3, 256, 0)), 1554);
    add("entry_size_4", VcgtTableTag(table(3, 256, 4)), 1554);
    add("entry_count_1024", VcgtTableTag(table(3, 1024, 2)), 6162);
    VcgtTable gamma;
    gamma.gammaType = 1;
    add("gamma_type_1", VcgtTableTag(gamma), 1554);
    add("formula", VcgtFormulaTag(VcgtFormula{}), 48);
    add("truncated_body", IccBytes(usual.begin(), usual.begin() + 700), 1554);
    add("fixed_fields_only", IccBytes(usual.begin(), usual.begin() + 18), 20);
    return seeds;
}

Seeds ProfileSeeds() {
    Seeds seeds;
    auto add = [&seeds](const std::string& name, const IccBytes& bytes) {
        seeds.emplace_back(name, bytes);
    };
    add("maker", MakerProfileBytes());
    MakerProfileOptions plain;
    plain.withVcgt = false;
    add("maker_without_vcgt", MakerProfileBytes(plain));
    MakerProfileOptions oneByte;
    oneByte.vcgt.entrySize = 1;
    add("vcgt_entry_size_1", MakerProfileBytes(oneByte));
    MakerProfileOptions gamma;
    gamma.vcgt.gammaType = 1;
    add("vcgt_gamma_type_1", MakerProfileBytes(gamma));
    MakerProfileOptions noWhite;
    noWhite.omit = {"wtpt"};
    add("no_wtpt", MakerProfileBytes(noWhite));

    IccProfileLayout foreign = MakerProfileLayout();
    foreign.creator = Sig("ACME");
    add("foreign_creator", WriteIcc(foreign));

    IccProfileLayout formula = MakerProfileLayout();
    formula.tags[FindEntry(formula, "vcgt")].data = VcgtFormulaTag(VcgtFormula{});
    add("vcgt_formula", WriteIcc(formula));

    IccProfileLayout sizeZero = MakerProfileLayout();
    sizeZero.sizeField = 0;
    add("header_size_0", WriteIcc(sizeZero));

    IccProfileLayout duplicate = MakerProfileLayout();
    duplicate.tags[FindEntry(duplicate, "gXYZ")].signature = Sig("rXYZ");
    add("duplicate_rXYZ", WriteIcc(duplicate));

    IccProfileLayout overlap = MakerProfileLayout();
    overlap.tags[FindEntry(overlap, "rXYZ")].size = 40;  // runs into gXYZ
    add("overlapping_tags", WriteIcc(overlap));

    IccProfileLayout wrongType = MakerProfileLayout();
    wrongType.tags[FindEntry(wrongType, "rXYZ")].data = CurvGammaTag(2.2);
    add("rXYZ_holds_curv", WriteIcc(wrongType));

    IccProfileLayout outside = MakerProfileLayout();
    outside.tags[FindEntry(outside, "bXYZ")].offset = 0xFFFFFFF0u;
    add("tag_offset_outside", WriteIcc(outside));

    // A dict under a private signature, which Little CMS never reads as one.
    IccProfileLayout privateDict = MakerProfileLayout();
    IccTagEntry zzzz;
    zzzz.signature = Sig("zzzz");
    zzzz.data = PanelMetadataTag(16);
    SetBe32(zzzz.data, 8, 0x02000000);
    privateDict.tags.push_back(zzzz);
    add("private_tag_holding_a_damaged_dict", WriteIcc(privateDict));
    return seeds;
}

// Maker profiles whose TRCs are 'curv' and 'para' tags of every shape the two
// readers tell apart, shared by offset or each of its own; the truncated ones
// end the file, where Little CMS's reads of a tag stop.
Seeds ToneCurveSeeds() {
    Seeds seeds;
    // One curve under rTRC with gTRC and bTRC linked to it, as the last tag
    // of the file when last is set.
    auto shared = [&seeds](const std::string& name, const IccBytes& curve, bool last = false) {
        IccProfileLayout layout = MakerProfileLayout();
        layout.tags[FindEntry(layout, "rTRC")].data = curve;
        if (last) {
            const int vcgt = FindEntry(layout, "vcgt");
            IccTagEntry moved = layout.tags[vcgt];
            layout.tags.erase(layout.tags.begin() + vcgt);
            layout.tags.insert(layout.tags.begin() + FindEntry(layout, "rTRC"), moved);
            for (const char* sig : {"gTRC", "bTRC"}) {
                layout.tags[FindEntry(layout, sig)].linkTo = FindEntry(layout, "rTRC");
            }
        }
        seeds.emplace_back(name, WriteIcc(layout));
    };
    auto cut = [](IccBytes tag, size_t bytes) {
        tag.resize(tag.size() - bytes);
        return tag;
    };
    auto count = [](uint32_t entries) {
        IccBytes tag = CurvTableTag({});
        SetBe32(tag, 8, entries);
        return tag;
    };
    std::vector<uint16_t> many(4096);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint16_t>(i * 16);

    shared("curv_0_entries", count(0));
    shared("curv_1_entry", CurvGammaTag(2.2));
    shared("curv_2_entries", CurvTableTag({0, 65535}));
    shared("curv_4096_entries", CurvTableTag(many));
    shared("curv_0x8000_entries", CurvTableTag(std::vector<uint16_t>(0x8000, 1)));
    shared("curv_1_entry_truncated", cut(CurvGammaTag(2.2), 1), true);
    shared("curv_4096_entries_truncated", cut(CurvTableTag(many), 3), true);
    shared("curv_no_count", cut(count(0), 4), true);
    shared("para_type_0", ParaTag(0, {2.2}));
    shared("para_type_1", ParaTag(1, {2.2, 1.0, 0.0}));
    shared("para_type_2", ParaTag(2, {2.2, 1.0, 0.0, 0.05}));
    shared("para_type_3", ParaTag(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}));
    shared("para_type_4", ParaTag(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0.01, 0.02}));
    shared("para_type_5", ParaTag(5, {2.2, 1, 0, 0, 0, 0, 0}));
    shared("para_type_4_truncated", ParaTag(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0.01}), true);
    shared("para_no_reserved", cut(ParaTag(0, {}), 2), true);

    // Three one-gamma curves of their own, and a mix of both types.
    IccProfileLayout own = MakerProfileLayout();
    IccProfileLayout mixed = MakerProfileLayout();
    const char* trcs[] = {"rTRC", "gTRC", "bTRC"};
    const IccBytes mix[] = {CurvGammaTag(1.8), ParaTag(3, {2.4, 0.9, 0.1, 0.08, 0.04}), count(0)};
    for (int i = 0; i < 3; ++i) {
        IccTagEntry& a = own.tags[FindEntry(own, trcs[i])];
        a.linkTo = -1;
        a.data = CurvGammaTag(2.2);
        IccTagEntry& b = mixed.tags[FindEntry(mixed, trcs[i])];
        b.linkTo = -1;
        b.data = mix[i];
    }
    seeds.emplace_back("curv_gamma_each_its_own", WriteIcc(own));
    seeds.emplace_back("curv_and_para_mixed", WriteIcc(mixed));

    // A gray profile: kTRC as 'para', and under rXYZ, where no curve belongs.
    IccProfileLayout gray = MakerProfileLayout();
    gray.colorSpace = Sig("GRAY");
    IccTagEntry kTrc;
    kTrc.signature = Sig("kTRC");
    kTrc.data = ParaTag(1, {2.2, 1.1, -0.1});
    gray.tags.push_back(kTrc);
    gray.tags[FindEntry(gray, "rXYZ")].data = ParaTag(0, {1.0});
    seeds.emplace_back("gray_para_and_para_under_rXYZ", WriteIcc(gray));
    return seeds;
}

IccTagEntry Entry(const char* sig, IccBytes data, int linkTo = -1) {
    IccTagEntry e;
    e.signature = Sig(sig);
    e.data = std::move(data);
    e.linkTo = linkTo;
    return e;
}

struct Primaries {
    std::array<double, 3> red, green, blue;  // adapted to D50, as profiles store them
    std::array<double, 2> xyRed, xyGreen, xyBlue;
};

const Primaries kSrgb = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971},
                         {0.1431, 0.0606, 0.7141}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
const Primaries kDisplayP3 = {{0.5151, 0.2412, -0.0011}, {0.2920, 0.6922, 0.0419},
                              {0.1571, 0.0666, 0.7841}, {0.680, 0.320}, {0.265, 0.690},
                              {0.150, 0.060}};
const Primaries kRec2020 = {{0.6734, 0.2790, -0.0019}, {0.1656, 0.6753, 0.0299},
                            {0.1251, 0.0457, 0.7973}, {0.708, 0.292}, {0.170, 0.797},
                            {0.131, 0.046}};

// Bradford D65 to D50, as v4 display profiles carry it in 'chad'.
const std::vector<double> kChadD65 = {1.0478, 0.0229, -0.0501, 0.0295, 0.9905,
                                      -0.0171, -0.0092, 0.0150, 0.7521};

// A v2 profile as display calibration tools write it: 'desc' and 'text',
// the measured white, one table curve shared by the three TRCs, a
// 256 x 2-byte 'vcgt', 'chrm' and a maker's private tag.
IccProfileLayout V2DisplayProfile(const Primaries& p, VcgtTable vcgt) {
    IccProfileLayout layout;
    layout.version = 0x02100000;
    std::vector<uint16_t> curve(256);
    for (int i = 0; i < 256; ++i) {
        curve[i] = static_cast<uint16_t>(std::lround(std::pow(i / 255.0, 2.2) * 65535.0));
    }
    layout.tags = {
        Entry("desc", DescTag("QALU built-in panel, calibrated")),
        Entry("cprt", TextTag("Copyright QALU. Free to use with this panel.")),
        Entry("wtpt", XyzTag(0.9505, 1.0, 1.089)),
        Entry("rXYZ", XyzTag(p.red[0], p.red[1], p.red[2])),
        Entry("gXYZ", XyzTag(p.green[0], p.green[1], p.green[2])),
        Entry("bXYZ", XyzTag(p.blue[0], p.blue[1], p.blue[2])),
        Entry("rTRC", CurvTableTag(curve)),
        Entry("gTRC", {}, 6),
        Entry("bTRC", {}, 6),
        Entry("chrm", ChrmTag(0, {p.xyRed, p.xyGreen, p.xyBlue})),
        Entry("vcgt", VcgtTableTag(vcgt)),
        Entry("ucmI", PrivateUcmiTag()),
    };
    return layout;
}

// A v4 profile: 'mluc' texts, D50 white with the panel's white in 'chad',
// an sRGB 'para' curve shared by the TRCs, 'meta', and the formula 'vcgt'.
IccProfileLayout V4DisplayProfile(const Primaries& p, uint32_t metaRecordLength) {
    VcgtFormula dimmedBlue;
    dimmedBlue.maximum[1] = 0.98;
    dimmedBlue.maximum[2] = 0.95;
    IccProfileLayout layout;
    layout.version = 0x04300000;
    layout.tags = {
        Entry("desc", MlucTag({Localized("en", "US", u"QALU Claroma panel"),
                               Localized("de", "DE", u"QALU Claroma Bildschirm")})),
        Entry("cprt", MlucTag({Localized("en", "US", u"Copyright QALU")})),
        Entry("wtpt", XyzTag(0.9642, 1.0, 0.8249)),
        Entry("chad", Sf32Tag(kChadD65)),
        Entry("rXYZ", XyzTag(p.red[0], p.red[1], p.red[2])),
        Entry("gXYZ", XyzTag(p.green[0], p.green[1], p.green[2])),
        Entry("bXYZ", XyzTag(p.blue[0], p.blue[1], p.blue[2])),
        Entry("rTRC", ParaTag(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045})),
        Entry("gTRC", {}, 7),
        Entry("bTRC", {}, 7),
        Entry("chrm", ChrmTag(0, {p.xyRed, p.xyGreen, p.xyBlue})),
        Entry("lumi", XyzTag(0.0, 312.5, 0.0)),
        Entry("meta", PanelMetadataTag(metaRecordLength)),
        Entry("vcgt", VcgtFormulaTag(dimmedBlue)),
    };
    return layout;
}

IccTagEntry& Find(IccProfileLayout& layout, const char* sig) {
    return layout.tags[FindEntry(layout, sig)];
}

// Real tag sets, sound and with the damage Little CMS's readers of 'dict'
// and 'mluc' once tripped on.
Seeds RealTagSetSeeds() {
    Seeds seeds;
    auto add = [&seeds](const std::string& name, const IccProfileLayout& layout) {
        seeds.emplace_back(name, WriteIcc(layout));
    };
    add("v2_srgb_panel", V2DisplayProfile(kSrgb, VcgtTable{}));
    VcgtTable oneByte;
    oneByte.entrySize = 1;
    add("v2_p3_panel_vcgt_8bit", V2DisplayProfile(kDisplayP3, oneByte));
    VcgtTable long1024;
    long1024.entryCount = 1024;
    add("v2_rec2020_panel_vcgt_1024", V2DisplayProfile(kRec2020, long1024));
    add("v4_srgb_panel", V4DisplayProfile(kSrgb, 32));
    add("v4_p3_panel_meta_16", V4DisplayProfile(kDisplayP3, 16));
    add("v4_rec2020_panel_meta_24", V4DisplayProfile(kRec2020, 24));
    {
        IccProfileLayout v4 = V4DisplayProfile(kDisplayP3, 32);
        Find(v4, "rTRC").data = CurvGammaTag(2.2);
        Find(v4, "vcgt").data = VcgtTableTag(VcgtTable{});
        add("v4_p3_panel_curv_gamma", v4);
    }
    {
        // The directory cuts the dict inside its records.
        IccProfileLayout v4 = V4DisplayProfile(kSrgb, 32);
        Find(v4, "meta").size = uint32_t(DictField(32, 2, 3));
        add("meta_cut_in_records", v4);
    }
    {
        // A record whose display name element is cut inside its own record.
        IccProfileLayout v4 = V4DisplayProfile(kSrgb, 32);
        SetBe32(Find(v4, "meta").data, DictField(32, 1, 5), 12);
        add("meta_truncated_record", v4);
    }
    {
        // A value string that runs past the end of the tag and of the file.
        IccProfileLayout v4 = V4DisplayProfile(kSrgb, 16);
        std::swap(v4.tags[FindEntry(v4, "meta")], v4.tags.back());
        IccTagEntry& meta = v4.tags.back();
        SetBe32(meta.data, DictField(16, 1, 3), uint32_t(meta.data.size()));
        add("meta_string_past_tag", v4);
    }
    {
        // A display name whose own string runs past its element.
        IccProfileLayout v4 = V4DisplayProfile(kSrgb, 32);
        IccTagEntry& meta = Find(v4, "meta");
        const uint32_t element = Be32(meta.data, DictField(32, 1, 4));
        SetBe32(meta.data, element + 8 + 4, 0x400);
        add("meta_display_name_damaged", v4);
    }
    {
        IccProfileLayout v4 = V4DisplayProfile(kSrgb, 32);
        IccTagEntry& desc = Find(v4, "desc");
        MlucRecord pastTag = Localized("en", "US", u"QALU panel");
        pastTag.length = 0x7FFF;
        desc.data = MlucTag({pastTag, Localized("de", "DE", u"Bildschirm")});
        add("desc_mluc_length_past_tag", v4);
        desc.data = MlucTag({Localized("en", "US", u"QALU \xD800panel")});
        add("desc_mluc_lone_surrogate", v4);
        desc.data = MlucTag({Localized("en", "US", u"QALU panel")}, 16);
        add("desc_mluc_record_16", v4);
    }
    return seeds;
}

bool WriteSeeds(const std::string& dir, const Seeds& seeds) {
    mkdir(dir.c_str(), 0755);
    for (const auto& [name, bytes] : seeds) {
        const std::string path = dir + "/seed_" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    Seeds profiles = ProfileSeeds();
    for (auto& seed : RealTagSetSeeds()) profiles.push_back(std::move(seed));
    Seeds toneCurves = ToneCurveSeeds();
    toneCurves.insert(toneCurves.end(), profiles.begin(), profiles.end());
    const bool ok = WriteSeeds(root + "/vcgt_read_fuzz", VcgtSeeds()) &&
                    WriteSeeds(root + "/validate_profile_fuzz", profiles) &&
                    WriteSeeds(root + "/load_profile_fuzz", profiles) &&
                    WriteSeeds(root + "/tone_curve_diff_fuzz", toneCurves);
    if (!ok) {
        std::perror("writing seeds");
        return 1;
    }
    return 0;
}
