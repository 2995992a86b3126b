#include "profile/display_profile.h"

#include <memory>
#include <string>

#include "icc/icc_profile.h"
#include "profile/profile_loader.h"

namespace ambrel {

int32_t LoadDisplayProfile(const void* data, size_t size, DisplayColorContext& context) {
    std::string report;
    icValidateStatus status = icValidateCriticalError;
    std::unique_ptr<CIccProfile> profile(ValidateIccProfileMemory(data, size, report, status));
    // What OpenPanelProfile accepts; bytes in memory read the same every time,
    // so one attempt is all its four would give.
    if (profile == nullptr || (status != icValidateOK && status != icValidateWarning)) {
        return AMBREL_NO_PROFILE;
    }
    return ExtractPanelColorants(*profile, context);
}

}  // namespace ambrel
