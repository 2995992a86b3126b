#include "icc/icc_tag_factory.h"

#include <cstdint>

#include "icc/vcgt_tag.h"

namespace ambrel {
namespace {

struct SignatureName {
    const char* sig;
    const char* name;
};

// Names as the ICC registry spells the signatures, plus the private 'vcgt'.
constexpr SignatureName kTagNames[] = {
    {"A2B0", "AToB0Tag"}, {"A2B1", "AToB1Tag"}, {"A2B2", "AToB2Tag"},
    {"B2A0", "BToA0Tag"}, {"B2A1", "BToA1Tag"}, {"B2A2", "BToA2Tag"},
    {"bXYZ", "blueColorantTag"}, {"bTRC", "blueTRCTag"}, {"calt", "calibrationDateTimeTag"},
    {"targ", "charTargetTag"}, {"chad", "chromaticAdaptationTag"}, {"chrm", "chromaticityTag"},
    {"clro", "colorantOrderTag"}, {"clrt", "colorantTableTag"}, {"cprt", "copyrightTag"},
    {"dmnd", "deviceMfgDescTag"}, {"dmdd", "deviceModelDescTag"}, {"gamt", "gamutTag"},
    {"kTRC", "grayTRCTag"}, {"gXYZ", "greenColorantTag"}, {"gTRC", "greenTRCTag"},
    {"lumi", "luminanceTag"}, {"meas", "measurementTag"}, {"bkpt", "mediaBlackPointTag"},
    {"wtpt", "mediaWhitePointTag"}, {"ncl2", "namedColor2Tag"}, {"pre0", "preview0Tag"},
    {"pre1", "preview1Tag"}, {"pre2", "preview2Tag"}, {"desc", "profileDescriptionTag"},
    {"pseq", "profileSequenceDescTag"}, {"rXYZ", "redColorantTag"}, {"rTRC", "redTRCTag"},
    {"tech", "technologyTag"}, {"vued", "viewingCondDescTag"}, {"view", "viewingConditionsTag"},
    {"vcgt", "vcgtTag"},
};

constexpr SignatureName kTypeNames[] = {
    {"chrm", "icSigChromaticityType"}, {"clro", "icSigColorantOrderType"},
    {"clrt", "icSigColorantTableType"}, {"crdi", "icSigCrdInfoType"},
    {"curv", "icSigCurveType"}, {"data", "icSigDataType"}, {"dict", "icSigDictType"},
    {"dtim", "icSigDateTimeType"}, {"mft1", "icSigLut8Type"}, {"mft2", "icSigLut16Type"},
    {"mAB ", "icSigLutAtoBType"}, {"mBA ", "icSigLutBtoAType"},
    {"meas", "icSigMeasurementType"}, {"mluc", "icSigMultiLocalizedUnicodeType"},
    {"mpet", "icSigMultiProcessElementType"}, {"ncl2", "icSigNamedColor2Type"},
    {"para", "icSigParametricCurveType"}, {"pseq", "icSigProfileSequenceDescType"},
    {"psid", "icSigProfileSequenceIdentifierType"}, {"sf32", "icSigS15Fixed16ArrayType"},
    {"scrn", "icSigScreeningType"}, {"sig ", "icSigSignatureType"}, {"text", "icSigTextType"},
    {"desc", "icSigTextDescriptionType"}, {"uf32", "icSigU16Fixed16ArrayType"},
    {"bfd ", "icSigUcrBgType"}, {"view", "icSigViewingConditionsType"},
    {"XYZ ", "icSigXYZType"}, {"vcgt", "icSigVcgtType"},
};

template <size_t N>
const char* FindName(const SignatureName (&table)[N], icSignature sig) {
    for (const SignatureName& entry : table) {
        if (icGetSigVal(entry.sig) == sig) return entry.name;
    }
    return nullptr;
}

std::string QuotedSignature(icSignature sig) { return "'" + SignatureText(sig) + "'"; }

}  // namespace

CIccTag* CreateTag(icSignature tagType) {
    if (tagType == kVcgtSignature) return new CIccTagVcgt();
    if (tagType == kXYZType) return new CIccTagXYZ();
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
