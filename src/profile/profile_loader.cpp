#include "profile/profile_loader.h"

namespace ambrel {

int32_t LoadPanelProfile(const char* /*path*/, DisplayColorContext& /*context*/) {
    return AMBREL_NO_PROFILE;
}

}  // namespace ambrel
