// CIccTagVcgt::Read over byte buffers written by the fixture writer.
#include <gtest/gtest.h>

#include <memory>

#include "icc/icc_tag_factory.h"
#include "icc/vcgt_tag.h"
#include "support/icc_writer.h"

using namespace ambrel;
using ambrel_test::IccBytes;
using ambrel_test::VcgtPattern;
using ambrel_test::VcgtTable;
using ambrel_test::VcgtTableTag;

namespace {

struct ReadResult {
    bool ok;
    std::unique_ptr<CIccTagVcgt> tag;
    size_t consumed;
};

ReadResult ReadVcgt(const IccBytes& bytes, uint32_t size) {
    ReadResult r{false, std::make_unique<CIccTagVcgt>(), 0};
    MemoryIccReader reader(bytes.data(), bytes.size());
    r.ok = r.tag->Read(size, &reader);
    r.consumed = reader.Position();
    return r;
}

ReadResult ReadVcgt(const IccBytes& bytes) {
    return ReadVcgt(bytes, static_cast<uint32_t>(bytes.size()));
}

void ExpectPlane(const CIccTagVcgt& tag, int plane, int sourceChannel) {
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(tag.m_Table[plane][i], VcgtPattern(sourceChannel, i))
            << "plane " << plane << " entry " << i;
    }
}

void ExpectPlaneZero(const CIccTagVcgt& tag, int plane) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(tag.m_Table[plane][i], 0) << "plane " << plane;
}

}  // namespace

TEST(VcgtTag, ThreeChannelsOfTwoBytesAreStoredBigEndian) {
    VcgtTable table;
    table.entries.assign(768, 0);
    table.entries[0] = 0x1234;
    table.entries[256 + 1] = 0xFEDC;
    table.entries[767] = 0xFFFF;
    ReadResult r = ReadVcgt(VcgtTableTag(table));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tag->m_Table[0][0], 0x1234);
    EXPECT_EQ(r.tag->m_Table[1][1], 0xFEDC);
    EXPECT_EQ(r.tag->m_Table[2][255], 0xFFFF);

    ReadResult pattern = ReadVcgt(VcgtTableTag(VcgtTable{}));
    ASSERT_TRUE(pattern.ok);
    for (int c = 0; c < 3; ++c) ExpectPlane(*pattern.tag, c, c);
    EXPECT_EQ(pattern.tag->m_nReserved, 0u);
}

TEST(VcgtTag, OneByteEntriesAreShiftedUpByEightBits) {
    VcgtTable table;
    table.entrySize = 1;
    table.entries.assign(768, 0);
    table.entries[0] = 0xFF;
    table.entries[1] = 0x80;
    table.entries[2] = 0x01;
    table.entries[512 + 255] = 0xFF;
    ReadResult r = ReadVcgt(VcgtTableTag(table));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tag->m_Table[0][0], 0xFF00);  // not 0xFFFF
    EXPECT_EQ(r.tag->m_Table[0][1], 0x8000);
    EXPECT_EQ(r.tag->m_Table[0][2], 0x0100);
    EXPECT_EQ(r.tag->m_Table[2][255], 0xFF00);
    EXPECT_EQ(r.consumed, 18u + 768u);
}

TEST(VcgtTag, EveryEntrySizeButOneReadsTwoBytes) {
    for (uint16_t entrySize : {0, 2, 3, 4, 0xFFFF}) {
        SCOPED_TRACE(entrySize);
        VcgtTable table;
        table.entrySize = 2;  // the writer's two-byte form
        IccBytes bytes = VcgtTableTag(table);
        bytes[16] = static_cast<uint8_t>(entrySize >> 8);
        bytes[17] = static_cast<uint8_t>(entrySize);
        ReadResult r = ReadVcgt(bytes);
        ASSERT_TRUE(r.ok);
        for (int c = 0; c < 3; ++c) ExpectPlane(*r.tag, c, c);
        EXPECT_EQ(r.consumed, 18u + 3u * 512u);
    }
}

TEST(VcgtTag, EntryCountIsIgnoredAndEachChannelTakes256Entries) {
    // 1024 entries a channel in the file: channel 1 starts at file entry 256.
    VcgtTable table;
    table.entryCount = 1024;
    ReadResult r = ReadVcgt(VcgtTableTag(table));
    ASSERT_TRUE(r.ok);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(r.tag->m_Table[0][i], VcgtPattern(0, i));
        ASSERT_EQ(r.tag->m_Table[1][i], VcgtPattern(0, 256 + i));
        ASSERT_EQ(r.tag->m_Table[2][i], VcgtPattern(0, 512 + i));
    }

    table.entryCount = 16;
    table.entries.clear();
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) table.entries.push_back(VcgtPattern(c, i));
    }
    ReadResult shortCount = ReadVcgt(VcgtTableTag(table));
    ASSERT_TRUE(shortCount.ok);
    for (int c = 0; c < 3; ++c) ExpectPlane(*shortCount.tag, c, c);
}

TEST(VcgtTag, ChannelCountDecidesThePlanesFilled) {
    VcgtTable one;
    one.channels = 1;
    ReadResult r1 = ReadVcgt(VcgtTableTag(one));
    ASSERT_TRUE(r1.ok);
    ExpectPlane(*r1.tag, 0, 0);
    ExpectPlaneZero(*r1.tag, 1);
    ExpectPlaneZero(*r1.tag, 2);

    VcgtTable none;
    none.channels = 0;
    IccBytes noneBytes = VcgtTableTag(none);
    noneBytes.resize(20, 0);
    ReadResult r0 = ReadVcgt(noneBytes);
    ASSERT_TRUE(r0.ok);
    for (int c = 0; c < 3; ++c) ExpectPlaneZero(*r0.tag, c);

    // Five channels: the first three are kept and nothing past them is read.
    VcgtTable five;
    five.channels = 5;
    ReadResult r5 = ReadVcgt(VcgtTableTag(five));
    ASSERT_TRUE(r5.ok);
    for (int c = 0; c < 3; ++c) ExpectPlane(*r5.tag, c, c);
    EXPECT_EQ(r5.consumed, 18u + 3u * 512u);
}

TEST(VcgtTag, DirectorySizeBelowTwentyFails) {
    const IccBytes bytes = VcgtTableTag(VcgtTable{});
    EXPECT_FALSE(ReadVcgt(bytes, 19).ok);
    EXPECT_FALSE(ReadVcgt(bytes, 0).ok);
    // The size bounds nothing else: 20 with a full body reads all of it.
    ReadResult r = ReadVcgt(bytes, 20);
    ASSERT_TRUE(r.ok);
    for (int c = 0; c < 3; ++c) ExpectPlane(*r.tag, c, c);

    CIccTagVcgt tag;
    EXPECT_FALSE(tag.Read(20, nullptr));
}

TEST(VcgtTag, TruncatedBodies) {
    const IccBytes full = VcgtTableTag(VcgtTable{});
    struct Case {
        size_t length;
        bool ok;
        int fullPlanes;     // planes read completely
        int entriesInNext;  // whole entries of the next plane
    };
    const Case cases[] = {
        {3, false, 0, 0},             // type signature cut
        {7, false, 0, 0},             // reserved word cut
        {8, true, 0, 0},              // nothing after the reserved word
        {13, true, 0, 0},             // channel count cut: counts as 0
        {18 + 512 + 201, true, 1, 100},  // an entry with one byte left reads as 0
        {18 + 1024 + 20, true, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        IccBytes bytes(full.begin(), full.begin() + c.length);
        ReadResult r = ReadVcgt(bytes, static_cast<uint32_t>(full.size()));
        ASSERT_EQ(r.ok, c.ok);
        if (!c.ok) continue;
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < 256; ++i) {
                const bool read = p < c.fullPlanes || (p == c.fullPlanes && i < c.entriesInNext);
                ASSERT_EQ(r.tag->m_Table[p][i], read ? VcgtPattern(p, i) : 0)
                    << "plane " << p << " entry " << i;
            }
        }
    }

    // One-byte entries past the end read as 0 as well.
    VcgtTable bytesTable;
    bytesTable.entrySize = 1;
    IccBytes oneByte = VcgtTableTag(bytesTable);
    oneByte.resize(18 + 300);
    ReadResult r = ReadVcgt(oneByte, 18 + 768);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tag->m_Table[1][43], VcgtPattern(1, 43) & 0xFF00);
    EXPECT_EQ(r.tag->m_Table[1][44], 0);
    ExpectPlaneZero(*r.tag, 2);
}

TEST(VcgtTag, GammaTypeTakesTheReservedWordsPlace) {
    VcgtTable formula;
    formula.gammaType = 1;
    ReadResult r = ReadVcgt(VcgtTableTag(formula));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tag->m_nReserved, 1u);
    std::string report;
    EXPECT_EQ(r.tag->Validate(icGetSigVal("vcgt"), report), icValidateNonCompliant);
    EXPECT_EQ(report, "NonCompliant! - vcgtTag - Reserved Value must be zero.\r\n");

    VcgtTable reserved;
    reserved.reserved = 5;
    ReadResult r5 = ReadVcgt(VcgtTableTag(reserved));
    ASSERT_TRUE(r5.ok);
    EXPECT_EQ(r5.tag->m_nReserved, 0u);
    std::string none;
    EXPECT_EQ(r5.tag->Validate(icGetSigVal("vcgt"), none), icValidateOK);
    EXPECT_EQ(none, "");

    // The formula form is accepted too and keeps its gamma type.
    ambrel_test::VcgtFormula f;
    ReadResult rf = ReadVcgt(ambrel_test::VcgtFormulaTag(f));
    ASSERT_TRUE(rf.ok);
    EXPECT_EQ(rf.tag->m_nReserved, 1u);
}

TEST(VcgtTag, CopiesCarryTheTableButNotTheReservedWord) {
    VcgtTable formula;
    formula.gammaType = 1;
    ReadResult r = ReadVcgt(VcgtTableTag(formula));
    ASSERT_TRUE(r.ok);
    std::unique_ptr<CIccTag> copy(r.tag->NewCopy());
    auto* vcgt = dynamic_cast<CIccTagVcgt*>(copy.get());
    ASSERT_NE(vcgt, nullptr);
    EXPECT_EQ(vcgt->m_nReserved, 0u);
    for (int c = 0; c < 3; ++c) ExpectPlane(*vcgt, c, c);
}

TEST(VcgtTag, IdentityAndFactoryEntries) {
    std::unique_ptr<CIccTag> tag(CreateTag(icGetSigVal("vcgt")));
    auto* vcgt = dynamic_cast<CIccTagVcgt*>(tag.get());
    ASSERT_NE(vcgt, nullptr);
    ExpectPlaneZero(*vcgt, 0);
    ExpectPlaneZero(*vcgt, 2);
    EXPECT_EQ(vcgt->m_nReserved, 0u);
    EXPECT_EQ(vcgt->GetType(), 0x76636774u);
    EXPECT_STREQ(vcgt->GetClassName(), "TagVcgt");
    EXPECT_EQ(GetTagSigName(icGetSigVal("vcgt")), "vcgtTag");
    EXPECT_EQ(GetTagTypeSigName(icGetSigVal("vcgt")), "icSigVcgtType");
    EXPECT_FALSE(vcgt->IsArrayType());
    EXPECT_FALSE(vcgt->IsMBBType());
    EXPECT_TRUE(vcgt->IsSupported());
    EXPECT_EQ(vcgt->GetExtension(), nullptr);
    std::vector<uint8_t> out;
    EXPECT_FALSE(vcgt->Write(out));
    EXPECT_TRUE(out.empty());
    std::string text = "kept";
    vcgt->Describe(text);
    EXPECT_EQ(text, "kept");
}
