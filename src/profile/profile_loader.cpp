#include "profile/profile_loader.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "colorimetry/chromatic_adaptation.h"
#include "colorimetry/ramp_resample.h"
#include "icc/fixed_array_tag.h"
#include "icc/vcgt_tag.h"

namespace ambrel {
namespace {

constexpr int kOpenAttempts = 4;

// A tag of another type under one of these signatures counts as absent.
const CIccTagVcgt* FindVcgt(CIccProfile& profile) {
    const CIccTag* tag = profile.FindTag(icGetSigVal("vcgt"));
    if (tag == nullptr || tag->GetType() != kVcgtSignature) return nullptr;
    return dynamic_cast<const CIccTagVcgt*>(tag);
}

const CIccTagXYZ* FindXYZ(const CIccProfile& profile, const char* sig) {
    const CIccTag* tag = profile.FindTag(icGetSigVal(sig));
    if (tag == nullptr || tag->GetType() != kXYZType) return nullptr;
    const auto* xyz = dynamic_cast<const CIccTagXYZ*>(tag);
    if (xyz == nullptr || xyz->GetSize() == 0) return nullptr;
    return xyz;
}

XYZ ToXYZ(const icXYZNumber& n) {
    return XYZ{static_cast<double>(icFtoD(n.X)), static_cast<double>(icFtoD(n.Y)),
               static_cast<double>(icFtoD(n.Z))};
}

// 'wtpt' counts as the PCS illuminant within this many s15Fixed16 units per
// component: writers round D50 differently.
constexpr int64_t kIlluminantUnits = 2;

// A real adaptation matrix maps one white onto another of similar luminance:
// its determinant is near 1. Far below that the inverse is meaningless.
constexpr double kMinAdaptationDeterminant = 1e-3;

bool EqualsIlluminant(const icXYZNumber& white, const icXYZNumber& illuminant) {
    return std::llabs(int64_t(white.X) - illuminant.X) <= kIlluminantUnits &&
           std::llabs(int64_t(white.Y) - illuminant.Y) <= kIlluminantUnits &&
           std::llabs(int64_t(white.Z) - illuminant.Z) <= kIlluminantUnits;
}

bool Positive(const XYZ& v) { return v.X > 0.0 && v.Y > 0.0 && v.Z > 0.0; }

// chad^-1 when the profile's white is to come from 'chad'. A 'chad' of another
// type or size, a singular one, or one that gives no positive white leaves
// the profile to 'wtpt', as for a profile without 'chad'.
bool AdaptationInverse(const CIccProfile& profile, Matrix3* inverse) {
    const CIccTagXYZ* white = FindXYZ(profile, "wtpt");
    if (white == nullptr || !EqualsIlluminant(white->m_XYZ[0], profile.m_Header.illuminant)) {
        return false;
    }
    const CIccTag* tag = profile.FindTag(icGetSigVal("chad"));
    if (tag == nullptr || tag->GetType() != kS15Fixed16ArrayType) return false;
    const auto* chad = dynamic_cast<const CIccTagS15Fixed16*>(tag);
    if (chad == nullptr || chad->GetSize() != 9) return false;
    Matrix3 matrix;
    for (int i = 0; i < 9; ++i) {
        matrix.m[i / 3][i % 3] = static_cast<double>(icFtoD(chad->m_Num[i]));
    }
    Matrix3 candidate;
    if (!InvertMatrix3(matrix, kMinAdaptationDeterminant, &candidate)) return false;
    const XYZ panelWhite = ApplyMatrix3(candidate, ToXYZ(white->m_XYZ[0]));
    if (!Positive(panelWhite)) return false;
    *inverse = candidate;
    return true;
}

}  // namespace

int32_t OpenPanelProfile(const char* path, CIccProfile** profile) {
    *profile = nullptr;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        std::string report;
        icValidateStatus status = icValidateCriticalError;
        std::unique_ptr<CIccProfile> candidate(ValidateIccProfile(path, report, status));
        if (candidate != nullptr &&
            (status == icValidateOK || status == icValidateWarning)) {
            *profile = candidate.release();
            return AMBREL_OK;
        }
    }
    return AMBREL_NO_PROFILE;
}

PanelWhiteSource PanelWhiteSourceOf(const CIccProfile& profile) {
    Matrix3 inverse;
    return AdaptationInverse(profile, &inverse) ? PanelWhiteSource::kAdaptationTag
                                                : PanelWhiteSource::kMediaWhite;
}

int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context) {
    PanelWhiteSource whiteSource;
    return ExtractPanelColorants(profile, context, &whiteSource);
}

int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context,
                              PanelWhiteSource* whiteSource) {
    if (const CIccTagVcgt* vcgt = FindVcgt(profile)) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int i = 0; i < 256; ++i) context.baseRamp.plane[plane][i] = vcgt->m_Table[plane][i];
        }
    } else {
        FillIdentityRamp(context.baseRamp);
    }

    const CIccTagXYZ* red = FindXYZ(profile, "rXYZ");
    const CIccTagXYZ* green = FindXYZ(profile, "gXYZ");
    const CIccTagXYZ* blue = FindXYZ(profile, "bXYZ");
    const CIccTagXYZ* white = FindXYZ(profile, "wtpt");
    if (red == nullptr || green == nullptr || blue == nullptr || white == nullptr) {
        return AMBREL_MISSING_TAG;
    }

    Matrix3 undoChad;
    if (AdaptationInverse(profile, &undoChad)) {
        context.redXYZ = ApplyMatrix3(undoChad, ToXYZ(red->m_XYZ[0]));
        context.greenXYZ = ApplyMatrix3(undoChad, ToXYZ(green->m_XYZ[0]));
        context.blueXYZ = ApplyMatrix3(undoChad, ToXYZ(blue->m_XYZ[0]));
        context.whiteXYZ = ApplyMatrix3(undoChad, ToXYZ(white->m_XYZ[0]));
        if (whiteSource != nullptr) *whiteSource = PanelWhiteSource::kAdaptationTag;
        return AMBREL_OK;
    }

    const XYZ illuminant = ToXYZ(profile.m_Header.illuminant);
    const XYZ panelWhite = ToXYZ(white->m_XYZ[0]);
    const Matrix3 adaptation = BradfordAdaptationMatrix(illuminant, panelWhite);
    context.redXYZ = ApplyMatrix3(adaptation, ToXYZ(red->m_XYZ[0]));
    context.greenXYZ = ApplyMatrix3(adaptation, ToXYZ(green->m_XYZ[0]));
    context.blueXYZ = ApplyMatrix3(adaptation, ToXYZ(blue->m_XYZ[0]));
    context.whiteXYZ = panelWhite;
    if (whiteSource != nullptr) *whiteSource = PanelWhiteSource::kMediaWhite;
    return AMBREL_OK;
}

int32_t LoadPanelProfile(const char* path, DisplayColorContext& context) {
    CIccProfile* opened = nullptr;
    if (OpenPanelProfile(path, &opened) != AMBREL_OK) return AMBREL_NO_PROFILE;
    std::unique_ptr<CIccProfile> profile(opened);

    const icSignature maker = icGetSigVal("QALU");
    if (profile->m_Header.manufacturer != maker || profile->m_Header.creator != maker) {
        return AMBREL_FOREIGN_PROFILE;
    }
    return ExtractPanelColorants(*profile, context);
}

}  // namespace ambrel
