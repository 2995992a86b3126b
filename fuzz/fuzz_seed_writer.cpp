// Writes the seed corpora of the profile fuzz targets into <dir>/<target>/,
// built with the same fixture writer as the tests: sound maker profiles and
// one of each kind of damage the reader has rules for.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/icc_writer.h"
#include "support/para_tag_writer.h"

using namespace ambrel_test;

namespace {

using Seeds = std::vector<std::pair<std::string, IccBytes>>;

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
    const Seeds profiles = ProfileSeeds();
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
