#include "route/colord_display_profile.h"

#include <string>
#include <vector>

#include "screen/output_characterisation.h"

namespace ambrel_tool {

void ColordDisplayProfiles::Fill(ScreenOutput* output) {
    std::string why;
    if (connected_ < 0) connected_ = colord_.Connect(&why) ? 1 : 0;
    if (connected_ == 0) return;
    std::string device;
    const ambrel_platform::DisplayIdentity identity{output->name, output->serial};
    if (colord_.FindDisplayDevice(identity, &device, &why) != ambrel_platform::ColordLookup::kFound) return;
    std::vector<std::string> profiles;
    if (!colord_.DeviceProfiles(device, &profiles, &why) || profiles.empty()) return;
    std::string file;
    if (!colord_.ProfileFilename(profiles.front(), &file, &why)) return;
    const std::string origin = "the default profile of " + output->name + "'s display in colord";
    if (file.empty()) {
        // The user chose it, so the defaults do not stand in for it unsaid.
        std::string id;
        output->iccProfileOrigin = colord_.ProfileId(profiles.front(), &id, &why) && !id.empty()
                                       ? origin + " (id '" + id + "')"
                                       : origin;
        output->iccProfileProblem = "colord holds it without a file";
        return;
    }
    output->iccProfileOrigin = origin + ", '" + file + "'";
    output->iccProfileFile = file;
    std::vector<uint8_t> bytes;
    if (ReadProfileFile(file, &bytes, &why)) {
        output->iccProfile = bytes;
    } else {
        output->iccProfileProblem = "it cannot be read: " + why;
    }
}

}  // namespace ambrel_tool
