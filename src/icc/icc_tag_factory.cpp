#include "icc/icc_tag_factory.h"

#include <cstdint>

#include "icc/fixed_array_tag.h"
#include "icc/vcgt_tag.h"

namespace ambrel {
namespace {

struct SignatureName {
    icSignature sig;
    const char* name;
};

// icGetSigVal at compile time: the look-ups run for every tag of every read.
constexpr icSignature Sig(const char (&text)[5]) {
    return (icSignature(uint8_t(text[0])) << 24) | (icSignature(uint8_t(text[1])) << 16) |
           (icSignature(uint8_t(text[2])) << 8) | icSignature(uint8_t(text[3]));
}

// Names as the ICC registry spells the signatures, plus the private 'vcgt'.
constexpr SignatureName kTagNames[] = {
    {Sig("A2B0"), "AToB0Tag"}, {Sig("A2B1"), "AToB1Tag"}, {Sig("A2B2"), "AToB2Tag"},
    {Sig("B2A0"), "BToA0Tag"}, {Sig("B2A1"), "BToA1Tag"}, {Sig("B2A2"), "BToA2Tag"},
    {Sig("bXYZ"), "blueColorantTag"}, {Sig("bTRC"), "blueTRCTag"},
    {Sig("calt"), "calibrationDateTimeTag"}, {Sig("targ"), "charTargetTag"},
    {Sig("chad"), "chromaticAdaptationTag"}, {Sig("chrm"), "chromaticityTag"},
    {Sig("clro"), "colorantOrderTag"}, {Sig("clrt"), "colorantTableTag"},
    {Sig("cprt"), "copyrightTag"}, {Sig("dmnd"), "deviceMfgDescTag"},
    {Sig("dmdd"), "deviceModelDescTag"}, {Sig("gamt"), "gamutTag"}, {Sig("kTRC"), "grayTRCTag"},
    {Sig("gXYZ"), "greenColorantTag"}, {Sig("gTRC"), "greenTRCTag"}, {Sig("lumi"), "luminanceTag"},
    {Sig("meas"), "measurementTag"}, {Sig("bkpt"), "mediaBlackPointTag"},
    {Sig("wtpt"), "mediaWhitePointTag"}, {Sig("ncl2"), "namedColor2Tag"},
    {Sig("pre0"), "preview0Tag"}, {Sig("pre1"), "preview1Tag"}, {Sig("pre2"), "preview2Tag"},
    {Sig("desc"), "profileDescriptionTag"}, {Sig("pseq"), "profileSequenceDescTag"},
    {Sig("rXYZ"), "redColorantTag"}, {Sig("rTRC"), "redTRCTag"}, {Sig("tech"), "technologyTag"},
    {Sig("vued"), "viewingCondDescTag"}, {Sig("view"), "viewingConditionsTag"},
    {Sig("vcgt"), "vcgtTag"},
};

constexpr SignatureName kTypeNames[] = {
    {Sig("chrm"), "icSigChromaticityType"}, {Sig("clro"), "icSigColorantOrderType"},
    {Sig("clrt"), "icSigColorantTableType"}, {Sig("crdi"), "icSigCrdInfoType"},
    {Sig("curv"), "icSigCurveType"}, {Sig("data"), "icSigDataType"}, {Sig("dict"), "icSigDictType"},
    {Sig("dtim"), "icSigDateTimeType"}, {Sig("mft1"), "icSigLut8Type"},
    {Sig("mft2"), "icSigLut16Type"}, {Sig("mAB "), "icSigLutAtoBType"},
    {Sig("mBA "), "icSigLutBtoAType"}, {Sig("meas"), "icSigMeasurementType"},
    {Sig("mluc"), "icSigMultiLocalizedUnicodeType"}, {Sig("mpet"), "icSigMultiProcessElementType"},
    {Sig("ncl2"), "icSigNamedColor2Type"}, {Sig("para"), "icSigParametricCurveType"},
    {Sig("pseq"), "icSigProfileSequenceDescType"},
    {Sig("psid"), "icSigProfileSequenceIdentifierType"}, {Sig("sf32"), "icSigS15Fixed16ArrayType"},
    {Sig("scrn"), "icSigScreeningType"}, {Sig("sig "), "icSigSignatureType"},
    {Sig("text"), "icSigTextType"}, {Sig("desc"), "icSigTextDescriptionType"},
    {Sig("uf32"), "icSigU16Fixed16ArrayType"}, {Sig("bfd "), "icSigUcrBgType"},
    {Sig("view"), "icSigViewingConditionsType"}, {Sig("XYZ "), "icSigXYZType"},
    {Sig("vcgt"), "icSigVcgtType"},
};

template <size_t N>
const char* FindName(const SignatureName (&table)[N], icSignature sig) {
    for (const SignatureName& entry : table) {
        if (entry.sig == sig) return entry.name;
    }
    return nullptr;
}

std::string QuotedSignature(icSignature sig) { return "'" + SignatureText(sig) + "'"; }

}  // namespace

CIccTag* CreateTag(icSignature tagType) {
    if (tagType == kVcgtSignature) return new CIccTagVcgt();
    if (tagType == kXYZType) return new CIccTagXYZ();
    if (tagType == kS15Fixed16ArrayType) return new CIccTagS15Fixed16();
    return new CIccTagData(tagType);
}

std::string GetTagSigName(icSignature tagSig) {
    const char* name = FindName(kTagNames, tagSig);
    return name != nullptr ? std::string(name) : QuotedSignature(tagSig);
}

std::string GetTagTypeSigName(icSignature tagType) {
    const char* name = FindName(kTypeNames, tagType);
    return name != nullptr ? std::string(name) : QuotedSignature(tagType);
}

bool IsKnownTagType(icSignature tagType) { return FindName(kTypeNames, tagType) != nullptr; }

}  // namespace ambrel
