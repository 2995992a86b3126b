#include "screen/screen_connection.h"

#include <vector>

#include "icc/icc_profile.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/icc_profile_property.h"
#include "platform/x11/outputs.h"

namespace ambrel_tool {
namespace {

using ambrel_platform::PropertyRead;

const char kTooLarge[] = "is larger than a profile may be (16 MiB)";

}  // namespace

bool ScreenConnection::Open(std::string* why) {
    std::string reason;
    if (session_.Open(&reason)) return true;
    *why = "no X display: " + reason;
    return false;
}

std::string ScreenConnection::Lost(const char* what) const {
    if (session_.lost()) return std::string(what) + ": " + ambrel_platform::ConnectionLossReason(session_);
    return std::string(what) + ": the X server refused (X display " + session_.name() + ")";
}

bool ScreenConnection::ReadScreen(Screen* screen, std::string* why) {
    *screen = Screen();
    screen->display = session_.name();
    std::vector<ambrel_platform::LitOutput> lit;
    if (!ambrel_platform::ListLitOutputs(session_, &lit)) {
        *why = Lost("the outputs could not be listed");
        return false;
    }
    for (const ambrel_platform::LitOutput& o : lit) {
        ScreenOutput out;
        out.name = o.name;
        out.crtc = o.crtc;
        out.gammaSize = o.gammaSize;
        out.primary = o.primary;
        const PropertyRead read = ambrel_platform::ReadOutputIccProfile(
            session_, o.id, ambrel::kMaxProfileBytes, &out.iccProfile);
        if (read == PropertyRead::kFailed) {
            *why = Lost(("the _ICC_PROFILE of " + o.name + " could not be read").c_str());
            return false;
        }
        if (read == PropertyRead::kTooLarge) out.iccProfileProblem = std::string("it ") + kTooLarge;
        screen->outputs.push_back(out);
    }
    const PropertyRead root =
        ambrel_platform::ReadRootIccProfile(session_, ambrel::kMaxProfileBytes, &screen->rootProfile);
    if (root == PropertyRead::kFailed) {
        *why = Lost("the root window's _ICC_PROFILE could not be read");
        return false;
    }
    if (root == PropertyRead::kTooLarge) screen->rootProfileProblem = std::string("it ") + kTooLarge;
    return true;
}

bool ScreenConnection::WriteRamp(const ScreenOutput& output, const ColorRamp& ramp, std::string* why) {
    if (output.gammaSize <= 0) {
        *why = "the CRTC of " + output.name + " takes no gamma ramp";
        return false;
    }
    if (ambrel_platform::WriteCrtcGamma(session_, static_cast<uint32_t>(output.crtc), ramp.plane)) {
        return true;
    }
    *why = Lost(("the ramp of " + output.name + " was not written").c_str());
    return false;
}

}  // namespace ambrel_tool
