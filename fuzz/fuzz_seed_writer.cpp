// Writes the seed corpora of the profile fuzz targets into <dir>/<target>/,
// built with the same fixture writer as the tests: sound maker profiles and
// one of each kind of damage the reader has rules for.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/icc_writer.h"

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
    const bool ok = WriteSeeds(root + "/vcgt_read_fuzz", VcgtSeeds()) &&
                    WriteSeeds(root + "/validate_profile_fuzz", profiles) &&
                    WriteSeeds(root + "/load_profile_fuzz", profiles);
    if (!ok) {
        std::perror("writing seeds");
        return 1;
    }
    return 0;
}
