#include "platform/preset_target.h"

#include <cstdio>
#include <vector>

#include "platform/x11/crtc_gamma.h"
#include "platform/x11/outputs.h"
#include "platform/x11/session.h"

namespace ambrel_platform {

std::string DescribePresetTarget() {
    XSession session;
    std::string why;
    if (!session.Open(&why)) return "none: " + why;
    const std::vector<RandrOutput> outputs = ListOutputs(session);
    const int index = GammaOutputIndex(outputs);
    if (index < 0) {
        return "none: X display " + session.name() + " has no connected output with a CRTC";
    }
    const RandrOutput& output = outputs[static_cast<size_t>(index)];
    char crtc[64];
    std::snprintf(crtc, sizeof crtc, "CRTC 0x%lx, gamma size %d",
                  static_cast<unsigned long>(output.crtc), CrtcGammaSize(session, output.crtc));
    return "X display " + session.name() + ", output " + output.name + " (" + crtc + ")";
}

}  // namespace ambrel_platform
