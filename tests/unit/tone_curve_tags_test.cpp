// The 'curv' and 'para' readers in a context of their own, against Little
// CMS's built-in readers in another: the same tags refused with the same
// message codes, the few numbers kept, linked tags read once and freed once.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "icc/icc_profile.h"
#include "icc/lcms_session.h"
#include "icc/tone_curve_tags.h"
#include "support/icc_writer.h"

using namespace ambrel;
using namespace ambrel_test;

namespace {

void CollectCode(cmsContext context, cmsUInt32Number code, const char*) {
    static_cast<std::vector<cmsUInt32Number>*>(cmsGetContextUserData(context))->push_back(code);
}

// A context with or without the tone-curve readers, collecting message codes.
struct Context {
    explicit Context(bool toneCurves) {
        handle = cmsCreateContext(nullptr, &codes);
        cmsSetLogErrorHandlerTHR(handle, CollectCode);
        if (toneCurves && !cmsPluginTHR(handle, ToneCurveTagPlugins())) ADD_FAILURE() << "not registered";
    }
    ~Context() { cmsDeleteContext(handle); }
    cmsContext handle;
    std::vector<cmsUInt32Number> codes;
};

// A profile whose only tag is kTRC, the last bytes of the file unless
// trailing bytes follow it, so reads of the tag end at the end of the data.
IccBytes GrayProfile(const IccBytes& trc, size_t trailingBytes = 0,
                     std::optional<uint32_t> directorySize = std::nullopt) {
    IccProfileLayout layout;
    layout.colorSpace = Sig("GRAY");
    IccTagEntry entry;
    entry.signature = Sig("kTRC");
    entry.data = trc;
    entry.size = directorySize;
    layout.tags.push_back(entry);
    layout.trailingBytes = trailingBytes;
    return WriteIcc(layout);
}

struct Outcome {
    bool read = false;
    std::vector<cmsUInt32Number> codes;
    ToneCurveTag record{};
};

Outcome ReadGrayTrc(const IccBytes& bytes, bool toneCurves) {
    Context context(toneCurves);
    Outcome outcome;
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context.handle, bytes.data(),
                                                   static_cast<cmsUInt32Number>(bytes.size()));
    if (profile == nullptr) {
        ADD_FAILURE() << "profile does not open";
        return outcome;
    }
    context.codes.clear();
    void* tag = cmsReadTag(profile, cmsSigGrayTRCTag);
    outcome.read = tag != nullptr;
    if (tag != nullptr && toneCurves) outcome.record = *static_cast<ToneCurveTag*>(tag);
    outcome.codes = context.codes;
    cmsCloseProfile(profile);
    return outcome;
}

IccBytes Cut(IccBytes tag, size_t bytes) {
    tag.resize(tag.size() - bytes);
    return tag;
}

IccBytes CurvCount(uint32_t count) {
    IccBytes tag = CurvTableTag({});
    SetBe32(tag, 8, count);
    return tag;
}

struct Case {
    const char* name;
    IccBytes profile;
    bool read;
};

std::vector<Case> RefusalCases() {
    const std::vector<uint16_t> ramp256(256, 0x1234);
    return {
        {"curv identity", GrayProfile(CurvCount(0)), true},
        {"curv gamma", GrayProfile(CurvGammaTag(2.2)), true},
        {"curv gamma missing", GrayProfile(CurvCount(1)), false},
        {"curv gamma cut to one byte", GrayProfile(Cut(CurvGammaTag(2.2), 1)), false},
        {"curv two entries", GrayProfile(CurvTableTag({0, 65535})), true},
        {"curv 256 entries", GrayProfile(CurvTableTag(ramp256)), true},
        {"curv 256 entries, one byte short", GrayProfile(Cut(CurvTableTag(ramp256), 1)), false},
        {"curv 256 entries, 255 there", GrayProfile(Cut(CurvTableTag(ramp256), 2)), false},
        {"curv 0x7FFF entries", GrayProfile(CurvTableTag(std::vector<uint16_t>(0x7FFF, 7))), true},
        {"curv 0x8000 entries", GrayProfile(CurvTableTag(std::vector<uint16_t>(0x8000, 7))), false},
        {"curv count 0xFFFFFFFF", GrayProfile(CurvCount(0xFFFFFFFFu)), false},
        // Little CMS bounds a tag's reads by the end of the data, not its size.
        {"curv table past its directory size", GrayProfile(CurvCount(256), 512, 12), true},
        {"curv table past the end of the data", GrayProfile(CurvCount(256), 510, 12), false},
        {"curv without a count", GrayProfile(Cut(CurvCount(0), 4)), false},
        {"para type 0", GrayProfile(ParaTag(0, {2.4})), true},
        {"para type 1", GrayProfile(ParaTag(1, {2.4, 1.0, 0.0})), true},
        {"para type 2", GrayProfile(ParaTag(2, {2.4, 1.0, 0.0, 0.1})), true},
        {"para type 3 (sRGB)", GrayProfile(ParaTag(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045})), true},
        {"para type 4", GrayProfile(ParaTag(4, {2.2, 0.95, 0.05, 0.08, 0.04, 0.01, 0.02})), true},
        {"para type 0, all zero", GrayProfile(ParaTag(0, {0.0})), true},
        {"para type 4, one parameter short", GrayProfile(ParaTag(4, {2.2, 0.95, 0.05, 0.08, 0.04, 0.01})), false},
        {"para type 0, no parameter", GrayProfile(ParaTag(0, {})), false},
        {"para type 5", GrayProfile(ParaTag(5, {1, 2, 3, 4, 5, 6, 7, 8})), false},
        {"para type 0xFFFF", GrayProfile(ParaTag(0xFFFF, {1, 2, 3, 4, 5, 6, 7})), false},
        {"para without reserved word", GrayProfile(Cut(ParaTag(0, {}), 2)), false},
        {"para without function type", GrayProfile(Cut(ParaTag(0, {}), 4)), false},
    };
}

}  // namespace

TEST(ToneCurveTags, RefuseExactlyWhatLittleCmsRefuses) {
    for (const Case& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        const Outcome ours = ReadGrayTrc(c.profile, true);
        const Outcome stock = ReadGrayTrc(c.profile, false);
        EXPECT_EQ(ours.read, c.read);
        EXPECT_EQ(stock.read, c.read);
        EXPECT_EQ(ours.codes, stock.codes);
        EXPECT_EQ(ours.codes.empty(), c.read);
    }
}

TEST(ToneCurveTags, KeepTheNumbersOfTheCurve) {
    const Outcome gamma = ReadGrayTrc(GrayProfile(CurvGammaTag(2.2)), true);
    ASSERT_TRUE(gamma.read);
    EXPECT_EQ(gamma.record.type, cmsSigCurveType);
    EXPECT_EQ(gamma.record.entryCount, 1u);
    EXPECT_EQ(gamma.record.parameters[0], 563 / 256.0);  // 2.2 as u8Fixed8

    const Outcome identity = ReadGrayTrc(GrayProfile(CurvCount(0)), true);
    ASSERT_TRUE(identity.read);
    EXPECT_EQ(identity.record.entryCount, 0u);
    EXPECT_EQ(identity.record.parameters[0], 1.0);

    const Outcome table = ReadGrayTrc(GrayProfile(CurvTableTag({0, 30000, 65535})), true);
    ASSERT_TRUE(table.read);
    EXPECT_EQ(table.record.entryCount, 3u);

    const double srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const Outcome para = ReadGrayTrc(GrayProfile(ParaTag(3, {std::begin(srgb), std::end(srgb)})), true);
    ASSERT_TRUE(para.read);
    EXPECT_EQ(para.record.type, cmsSigParametricCurveType);
    EXPECT_EQ(para.record.functionType, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(para.record.parameters[i], std::lround(srgb[i] * 65536.0) / 65536.0) << i;
    }
    EXPECT_EQ(para.record.parameters[5], 0.0);
}

// rTRC, gTRC and bTRC at one offset: one read, one object, one free (ASan
// and Valgrind see a second free), whichever is read first.
TEST(ToneCurveTags, LinkedCurvesShareOneObject) {
    const IccBytes bytes = MakerProfileBytes();
    for (cmsTagSignature first : {cmsSigRedTRCTag, cmsSigBlueTRCTag}) {
        Context context(true);
        cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context.handle, bytes.data(),
                                                       static_cast<cmsUInt32Number>(bytes.size()));
        ASSERT_NE(profile, nullptr);
        void* read = cmsReadTag(profile, first);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<ToneCurveTag*>(read)->entryCount, 256u);
        for (cmsTagSignature sig : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
            EXPECT_EQ(cmsReadTag(profile, sig), read);
        }
        EXPECT_TRUE(context.codes.empty());
        cmsCloseProfile(profile);
    }
}

// Dup makes an object Free can release: a record written into a v2 profile
// (where Little CMS picks 'curv' without looking at the data) comes back equal.
TEST(ToneCurveTags, DupAndFreeAreSound) {
    Context context(true);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(context.handle);
    ASSERT_NE(profile, nullptr);
    cmsSetProfileVersion(profile, 2.1);
    ToneCurveTag record{};
    record.type = cmsSigCurveType;
    record.entryCount = 1;
    record.parameters[0] = 1.8;
    ASSERT_TRUE(cmsWriteTag(profile, cmsSigGrayTRCTag, &record));
    auto* copy = static_cast<ToneCurveTag*>(cmsReadTag(profile, cmsSigGrayTRCTag));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &record);
    EXPECT_EQ(copy->entryCount, 1u);
    EXPECT_EQ(copy->parameters[0], 1.8);
    cmsCloseProfile(profile);
}

// A context without the readers, the global one included, still gets Little
// CMS's own cmsToneCurve for the same tag.
TEST(ToneCurveTags, OtherContextsKeepLittleCmsCurves) {
    const IccBytes bytes = MakerProfileBytes();
    Context ours(true);
    cmsHPROFILE mine = cmsOpenProfileFromMemTHR(ours.handle, bytes.data(),
                                                static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(cmsReadTag(mine, cmsSigRedTRCTag), nullptr);

    cmsHPROFILE global = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(global, nullptr);
    auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(global, cmsSigRedTRCTag));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(cmsGetToneCurveEstimatedTableEntries(curve), 256u);
    EXPECT_EQ(cmsGetToneCurveEstimatedTable(curve)[255], 65535);
    cmsCloseProfile(global);
    cmsCloseProfile(mine);
}

// Every validation's context holds the readers: three one-gamma TRCs no longer
// cost Little CMS's three sampled 4096-entry tables, and each profile of the
// refusals above gets the verdict that Little CMS's own readers give.
TEST(ToneCurveTags, ValidationUsesThemWithTheSameVerdicts) {
    struct Verdict {
        icValidateStatus status = static_cast<icValidateStatus>(99);
        std::string report;
        bool profile = false;
        size_t peakBytes = 0;
    };
    auto validate = [](const IccBytes& bytes, bool toneCurves) {
        UseToneCurveReaders(toneCurves);
        Verdict v;
        std::unique_ptr<CIccProfile> profile(
            ValidateIccProfileMemory(bytes.data(), bytes.size(), v.report, v.status));
        v.peakBytes = LastValidationHeapStats().peakBytes;
        UseToneCurveReaders(true);
        v.profile = profile != nullptr;
        return v;
    };

    IccProfileLayout layout = MakerProfileLayout();
    for (const char* sig : {"rTRC", "gTRC", "bTRC"}) {
        IccTagEntry& entry = layout.tags.at(static_cast<size_t>(FindEntry(layout, sig)));
        entry.linkTo = -1;
        entry.data = CurvGammaTag(2.2);
    }
    const Verdict ours = validate(WriteIcc(layout), true);
    const Verdict stock = validate(WriteIcc(layout), false);
    EXPECT_EQ(ours.status, icValidateOK) << ours.report;
    EXPECT_EQ(stock.status, icValidateOK) << stock.report;
    EXPECT_LT(ours.peakBytes + 3 * 4096 * sizeof(uint16_t), stock.peakBytes);

    for (const Case& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        const Verdict a = validate(c.profile, true);
        const Verdict b = validate(c.profile, false);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.report, b.report);
        EXPECT_EQ(a.profile, b.profile);
        EXPECT_EQ(a.report.find("grayTRCTag - Tag has invalid structure.") == std::string::npos, c.read)
            << a.report;
    }
}
