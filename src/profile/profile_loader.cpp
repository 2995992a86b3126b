#include "profile/profile_loader.h"

#include <memory>
#include <string>

#include "colorimetry/chromatic_adaptation.h"
#include "colorimetry/ramp_resample.h"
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

const CIccTagXYZ* FindXYZ(CIccProfile& profile, const char* sig) {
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

int32_t ExtractPanelColorants(CIccProfile& profile, DisplayColorContext& context) {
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

    const XYZ illuminant = ToXYZ(profile.m_Header.illuminant);
    const XYZ panelWhite = ToXYZ(white->m_XYZ[0]);
    const Matrix3 adaptation = BradfordAdaptationMatrix(illuminant, panelWhite);
    context.redXYZ = ApplyMatrix3(adaptation, ToXYZ(red->m_XYZ[0]));
    context.greenXYZ = ApplyMatrix3(adaptation, ToXYZ(green->m_XYZ[0]));
    context.blueXYZ = ApplyMatrix3(adaptation, ToXYZ(blue->m_XYZ[0]));
    context.whiteXYZ = panelWhite;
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
