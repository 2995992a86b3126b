// The validating reader on written profiles: each status rule, the header and
// tags it hands back, and its Little CMS use kept to the private context.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "failing_allocation.h"
#include "icc/icc_profile.h"
#include "icc/lcms_session.h"
#include "icc/vcgt_tag.h"
#include "support/icc_writer.h"
#include "support/open_files.h"

using namespace ambrel;
using namespace ambrel_test;

namespace {

struct Validated {
    std::unique_ptr<CIccProfile> profile;
    std::string report;
    icValidateStatus status = icValidateOK;
};

Validated Validate(const IccBytes& bytes) {
    Validated v;
    v.status = static_cast<icValidateStatus>(99);
    v.profile.reset(ValidateIccProfileMemory(bytes.data(), bytes.size(), v.report, v.status));
    return v;
}

IccTagEntry Tag(const char* sig, IccBytes data) {
    IccTagEntry e;
    e.signature = Sig(sig);
    e.data = std::move(data);
    return e;
}

IccProfileLayout Maker() { return MakerProfileLayout(); }

IccTagEntry& Entry(IccProfileLayout& layout, const char* sig) {
    return layout.tags.at(static_cast<size_t>(FindEntry(layout, sig)));
}

struct StatusCase {
    const char* name;
    std::function<IccBytes()> bytes;
    icValidateStatus status;
    const char* line;  // a report line the finding must produce
};

}  // namespace

TEST(IccValidation, MakerProfileIsValid) {
    Validated v = Validate(MakerProfileBytes());
    EXPECT_EQ(v.status, icValidateOK);
    EXPECT_EQ(v.report, "");
    ASSERT_NE(v.profile, nullptr);
}

TEST(IccValidation, EachRuleGivesItsStatus) {
    const StatusCase cases[] = {
        // Critical errors: no profile comes back.
        {"short file", [] { IccBytes b = MakerProfileBytes(); b.resize(131); return b; },
         icValidateCriticalError, "CriticalError! - Header - "},
        {"no magic", [] { auto s = Maker(); s.magic = Sig("acsq"); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - Header - "},
        {"tag table outside", [] { auto s = Maker(); s.tagCount = 400; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - Tag directory - "},
        {"over 100 tags", [] { auto s = Maker(); s.tagCount = 101; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - Tag directory - Tag table holds more than 100 tags."},
        {"tag outside", [] { auto s = Maker(); Entry(s, "gXYZ").offset = 0x7FFFFFF0; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - greenColorantTag - Tag lies outside the file."},
        {"tag runs past the end", [] { auto s = Maker(); Entry(s, "vcgt").size = 1555; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - vcgtTag - Tag lies outside the file."},
        {"duplicate signature", [] { auto s = Maker(); s.tags.push_back(Tag("rXYZ", XyzTag(0.4, 0.2, 0.01))); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - redColorantTag - Tag signature appears more than once."},
        {"known type fails to read", [] { auto s = Maker(); s.tags.push_back(Tag("kTRC", CurvTableTag({1, 2}))); SetBe32(s.tags.back().data, 8, 0xFFFF); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - grayTRCTag - Tag has invalid structure."},
        {"XYZ under 20 bytes", [] { auto s = Maker(); Entry(s, "wtpt").size = 16; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - mediaWhitePointTag - "},
        {"vcgt read fails", [] { auto s = Maker(); Entry(s, "vcgt").size = 19; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - vcgtTag - "},
        {"tag too short for its type", [] { auto s = Maker(); Entry(s, "cprt").size = 6; return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - copyrightTag - "},
        // Non-compliant.
        {"reserved word", [] { auto s = Maker(); Entry(s, "rXYZ").data = WithReserved(Entry(s, "rXYZ").data, 1); return WriteIcc(s); },
         icValidateNonCompliant, "NonCompliant! - redColorantTag - Reserved Value must be zero.\r\n"},
        {"vcgt gamma type 1", [] { MakerProfileOptions o; o.vcgt.gammaType = 1; return MakerProfileBytes(o); },
         icValidateNonCompliant, "NonCompliant! - vcgtTag - Reserved Value must be zero.\r\n"},
        {"vcgt formula form", [] { auto s = Maker(); Entry(s, "vcgt").data = VcgtFormulaTag({}); return WriteIcc(s); },
         icValidateNonCompliant, "NonCompliant! - vcgtTag - Reserved Value must be zero.\r\n"},
        {"type not allowed", [] { auto s = Maker(); Entry(s, "rXYZ").data = CurvGammaTag(2.2); return WriteIcc(s); },
         icValidateNonCompliant, "NonCompliant! - redColorantTag - Tag type is not allowed under this signature.\r\n"},
        // Warnings.
        {"size field", [] { auto s = Maker(); s.sizeField = 1000; return WriteIcc(s); },
         icValidateWarning, "Warning! - Header - Size field does not match the file size.\r\n"},
        {"illuminant", [] { auto s = Maker(); s.illuminant = {S15(0.9505), S15(1.0), S15(1.089)}; return WriteIcc(s); },
         icValidateWarning, "Warning! - Header - Illuminant is not D50.\r\n"},
        {"unknown type", [] { auto s = Maker(); Entry(s, "cprt").data = RawTag("qqqq", {1, 2, 3, 4}); return WriteIcc(s); },
         icValidateWarning, "Warning! - copyrightTag - Unknown tag type.\r\n"},
        {"unknown signature", [] { auto s = Maker(); s.tags.push_back(Tag("zPRV", TextTag("private"))); return WriteIcc(s); },
         icValidateWarning, "Warning! - 'zPRV' - Unknown tag signature.\r\n"},
        {"overlap", [] { auto s = Maker(); Entry(s, "bXYZ").linkTo = FindEntry(s, "rXYZ"); Entry(s, "bXYZ").size = 32; return WriteIcc(s); },
         icValidateWarning, "Warning! - blueColorantTag - Tag overlaps another tag's data.\r\n"},
        {"required tag missing", [] { MakerProfileOptions o; o.omit = {"cprt"}; return MakerProfileBytes(o); },
         icValidateWarning, "Warning! - copyrightTag - Required tag is missing.\r\n"},
        {"private type, text in its reserved word", [] { auto s = Maker(); s.tags.push_back(Tag("ucmI", PrivateUcmiTag())); return WriteIcc(s); },
         icValidateWarning, "Warning! - 'ucmI' - Unknown tag type.\r\n"},
        // Damaged tags the library never uses still fail the read.
        {"dict record cut in its display name", [] { auto s = Maker(); s.tags.push_back(Tag("meta", PanelMetadataTag())); SetBe32(s.tags.back().data, DictField(32, 1, 5), 12); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - 'meta' - Tag has invalid structure.\r\n"},
        {"dict count beyond the tag", [] { auto s = Maker(); s.tags.push_back(Tag("meta", PanelMetadataTag(16))); SetBe32(s.tags.back().data, 8, 0x02000000); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - 'meta' - Tag has invalid structure.\r\n"},
        // Little CMS reads a dict only under 'meta': elsewhere its body is private.
        {"private tag holding a damaged dict", [] { auto s = Maker(); s.tags.push_back(Tag("zzzz", PanelMetadataTag(16))); SetBe32(s.tags.back().data, 8, 0x02000000); return WriteIcc(s); },
         icValidateWarning, "Warning! - 'zzzz' - Unknown tag signature.\r\n"},
        {"mluc lone surrogate", [] { auto s = Maker(); Entry(s, "desc").data = MlucTag({Localized("en", "US", u"QALU \xD800panel")}); return WriteIcc(s); },
         icValidateCriticalError, "CriticalError! - profileDescriptionTag - Tag has invalid structure.\r\n"},
        // Reserved word of 'vcgt' (offset 4) is not its reserved word.
        {"vcgt reserved 5", [] { MakerProfileOptions o; o.vcgt.reserved = 5; return MakerProfileBytes(o); },
         icValidateOK, ""},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Validated v = Validate(c.bytes());
        EXPECT_EQ(v.status, c.status) << v.report;
        EXPECT_EQ(v.profile == nullptr, c.status == icValidateCriticalError);
        EXPECT_NE(v.report.find(c.line), std::string::npos) << v.report;
        if (c.status == icValidateOK) {
            EXPECT_EQ(v.report, "");
        }
    }
}

TEST(IccValidation, HeaderAndTagsComeBackInHostOrder) {
    IccProfileLayout layout = Maker();
    layout.manufacturer = Sig("QALU");
    layout.creator = Sig("ABCD");
    layout.illuminant = {0x0000F6D6, 0x00010000, -2};
    Validated v = Validate(WriteIcc(layout));
    ASSERT_NE(v.profile, nullptr) << v.report;
    const icHeader& h = v.profile->m_Header;
    EXPECT_EQ(h.manufacturer, icGetSigVal("QALU"));
    EXPECT_EQ(h.manufacturer, 0x51414C55u);
    EXPECT_EQ(h.creator, 0x41424344u);
    EXPECT_EQ(h.illuminant.X, 0xF6D6);
    EXPECT_EQ(h.illuminant.Z, -2);
    EXPECT_EQ(h.deviceClass, icGetSigVal("mntr"));

    auto* red = dynamic_cast<CIccTagXYZ*>(v.profile->FindTag(icGetSigVal("rXYZ")));
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(red->GetSize(), 1u);
    EXPECT_EQ(red->m_XYZ[0].X, S15(0.4361));
    EXPECT_EQ(red->m_XYZ[0].Z, S15(0.0139));

    auto* vcgt = dynamic_cast<CIccTagVcgt*>(v.profile->FindTag(icGetSigVal("vcgt")));
    ASSERT_NE(vcgt, nullptr);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(vcgt->m_Table[c][i], VcgtPattern(c, i));
    }
    EXPECT_EQ(v.profile->FindTag(icGetSigVal("chad")), nullptr);
}

TEST(IccValidation, ShortSizeFieldStillSeesEveryTag) {
    IccProfileLayout layout = Maker();
    layout.sizeField = 600;  // ends before the colorants, curves and 'vcgt'
    Validated v = Validate(WriteIcc(layout));
    EXPECT_EQ(v.status, icValidateWarning) << v.report;
    ASSERT_NE(v.profile, nullptr);
    EXPECT_NE(dynamic_cast<CIccTagVcgt*>(v.profile->FindTag(icGetSigVal("vcgt"))), nullptr);
    EXPECT_NE(dynamic_cast<CIccTagXYZ*>(v.profile->FindTag(icGetSigVal("bXYZ"))), nullptr);
}

TEST(IccValidation, PrivateVcgtTypeUnderAnotherSignatureStillHasItsTable) {
    IccProfileLayout layout = Maker();
    layout.tags.push_back(Tag("zVCG", VcgtTableTag(VcgtTable{})));
    Validated v = Validate(WriteIcc(layout));
    EXPECT_EQ(v.status, icValidateWarning) << v.report;
    ASSERT_NE(v.profile, nullptr);
    CIccTag* tag = v.profile->FindTag(icGetSigVal("zVCG"));
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->GetType(), icGetSigVal("vcgt"));
    auto* vcgt = dynamic_cast<CIccTagVcgt*>(tag);
    ASSERT_NE(vcgt, nullptr);
    EXPECT_EQ(vcgt->m_Table[2][200], VcgtPattern(2, 200));
}

TEST(IccValidation, FilesAreReadOnceAndBounded) {
    TempFolder dir;
    std::string report;
    icValidateStatus status = icValidateOK;
    EXPECT_EQ(ValidateIccProfile(dir.At("missing.icm").c_str(), report, status), nullptr);
    EXPECT_EQ(status, icValidateCriticalError);
    EXPECT_EQ(ValidateIccProfile(dir.path().c_str(), report, status), nullptr);
    EXPECT_EQ(status, icValidateCriticalError);

    WriteFile(dir.At("maker.icm"), MakerProfileBytes());
    std::unique_ptr<CIccProfile> p(ValidateIccProfile(dir.At("maker.icm").c_str(), report, status));
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(status, icValidateOK);

    // A valid profile padded past 16 MiB is refused, from a file and from memory.
    IccProfileLayout big = Maker();
    big.trailingBytes = kMaxProfileBytes;
    const IccBytes bytes = WriteIcc(big);
    WriteFile(dir.At("big.icm"), bytes);
    EXPECT_EQ(ValidateIccProfile(dir.At("big.icm").c_str(), report, status), nullptr);
    EXPECT_EQ(status, icValidateCriticalError);
    EXPECT_NE(report.find("16 MiB"), std::string::npos);
    EXPECT_EQ(Validate(bytes).status, icValidateCriticalError);

    WriteFile(dir.At("empty.icm"), IccBytes{});
    EXPECT_EQ(ValidateIccProfile(dir.At("empty.icm").c_str(), report, status), nullptr);
    EXPECT_EQ(status, icValidateCriticalError);
}

// A host that uses Little CMS itself keeps its built-in 'vcgt' reader: the
// library's handler lives in its private context only.
TEST(IccValidation, GlobalLittleCmsKeepsItsOwnVcgtReader) {
    const IccBytes bytes = MakerProfileBytes();
    Validated ours = Validate(bytes);
    ASSERT_NE(ours.profile, nullptr);

    cmsHPROFILE handle = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(handle, nullptr);
    auto* curves = static_cast<cmsToneCurve**>(cmsReadTag(handle, cmsSigVcgtTag));
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(cmsGetToneCurveEstimatedTableEntries(curves[0]), 256u);
    EXPECT_EQ(cmsGetToneCurveEstimatedTable(curves[1])[10], VcgtPattern(1, 10));
    cmsCloseProfile(handle);
}

// Six text tags over the same 12 MiB, each read on its own (no two share
// offset and size): Little CMS needs at least five times a text's size to
// read it, so together they need far more than one validation may hold.
TEST(IccValidation, TagsNeedingMoreThanTheCapAreRefused) {
    constexpr uint32_t kText = 12u * 1024u * 1024u;
    IccProfileLayout layout = Maker();
    Entry(layout, "desc").data = TextTag(std::string(kText, 'Q'));
    const int desc = FindEntry(layout, "desc");
    uint32_t shorter = 0;
    for (const char* sig : {"cprt", "dmnd", "dmdd", "targ", "vued"}) {
        IccTagEntry& e = FindEntry(layout, sig) >= 0 ? Entry(layout, sig) : layout.tags.emplace_back();
        e.signature = Sig(sig);
        e.data.clear();
        e.linkTo = desc;
        e.size = kText + 9 - ++shorter;
    }
    Validated v = Validate(WriteIcc(layout));
    EXPECT_EQ(v.status, icValidateCriticalError);
    EXPECT_EQ(v.profile, nullptr);
    EXPECT_NE(v.report.find(" - Tag needs more memory than one validation may hold.\r\n"),
              std::string::npos)
        << v.report.substr(0, 400);
    const ValidationHeapStats heap = LastValidationHeapStats();
    EXPECT_GT(heap.refused, 0u);
    EXPECT_LE(heap.peakBytes, kValidationHeapCapBytes);
    EXPECT_EQ(heap.forgottenBlocks, 0u);  // the profile was closed before the context went

    // The next validation starts with nothing held.
    EXPECT_EQ(Validate(MakerProfileBytes()).status, icValidateOK);
    EXPECT_EQ(LastValidationHeapStats().refused, 0u);
}

// Memory exhaustion in the reader's own code: the exception goes on to the
// caller, and the file and the Little CMS profile are released on the way.
TEST(IccValidation, FailedAllocationReleasesTheFileAndTheProfile) {
    TempFolder dir;
    IccProfileLayout layout = Maker();
    layout.trailingBytes = 4099;  // a buffer size nothing else asks for
    const IccBytes bytes = WriteIcc(layout);
    const std::string path = dir.At("panel.icm");
    WriteFile(path, bytes);
    std::string report;
    icValidateStatus status = icValidateOK;

    const size_t descriptors = OpenFiles().size();
    FailNextAllocationOf(bytes.size());
    EXPECT_THROW(ValidateIccProfile(path.c_str(), report, status), std::bad_alloc);
    EXPECT_TRUE(AllocationFailed());
    EXPECT_EQ(OpenFiles().size(), descriptors);

    // A private tag's body (its size less type and reserved word) is copied
    // after Little CMS has read the tag, with the profile open.
    IccProfileLayout withPrivate = Maker();
    withPrivate.tags.push_back(Tag("zPRV", RawTag("zprv", IccBytes(5011, 7))));
    const IccBytes privateBytes = WriteIcc(withPrivate);
    FailNextAllocationOf(5011);
    EXPECT_THROW(ValidateIccProfileMemory(privateBytes.data(), privateBytes.size(), report, status),
                 std::bad_alloc);
    EXPECT_TRUE(AllocationFailed());
    EXPECT_EQ(LastValidationHeapStats().forgottenBlocks, 0u);

    FailNextAllocationOf(0);
    EXPECT_EQ(Validate(privateBytes).status, icValidateWarning);
}

// Each validation has a context and a heap of its own, so threads need not
// take turns.
TEST(IccValidation, ThreadsValidateAtOnce) {
    const IccBytes sound = MakerProfileBytes();
    IccProfileLayout damaged = Maker();
    damaged.tags.push_back(Tag("meta", PanelMetadataTag()));
    SetBe32(damaged.tags.back().data, DictField(32, 1, 5), 12);
    const IccBytes leaky = WriteIcc(damaged);

    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const bool odd = (i + t) % 2 != 0;
                const IccBytes& bytes = odd ? leaky : sound;
                std::string report;
                icValidateStatus status;
                std::unique_ptr<CIccProfile> p(
                    ValidateIccProfileMemory(bytes.data(), bytes.size(), report, status));
                const icValidateStatus expected = odd ? icValidateCriticalError : icValidateOK;
                if (status != expected || LastValidationHeapStats().blocks == 0) ++wrong[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
