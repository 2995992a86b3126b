#include "screen/screen_connection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "compositor/wayland_display.h"
#include "cli/terminal_text.h"
#include "icc/icc_profile.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/icc_profile_property.h"
#include "platform/x11/outputs.h"
#include "screen/ramp_read_back.h"

namespace ambrel_tool {
namespace {

using ambrel_platform::PropertyRead;

const char kTooLarge[] = "is larger than a profile may be (16 MiB)";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// What the ramps of the display's CRTCs resample to.
}  // namespace

ScreenConnection::ScreenConnection(SessionChoice choice) : choice_(choice) {}

ScreenConnection::~ScreenConnection() = default;

bool ScreenConnection::Open(std::string* why) {
    if (opened_) return true;
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (choice_ == SessionChoice::kSession && !wayland.empty()) {
        if (!OpenWayland(wayland, why)) return false;
        opened_ = true;
        return true;
    }
    std::string reason;
    if (!session_.Open(&reason)) {
        *why = "no X display: " + reason;
        return false;
    }
    kind_ = SessionKind::kX11;
    opened_ = true;
    return true;
}

bool ScreenConnection::OpenWayland(const std::string& display, std::string* why) {
    waylandName_ = display;
    wayland_ = std::make_unique<ambrel_platform::WaylandDisplay>();
    if (!wayland_->Connect(why)) return false;
    compositor_ = wayland_->compositorName();
    if (wayland_->Offers(ambrel_platform::kGammaControlManagerInterface)) {
        kind_ = SessionKind::kWlroots;
        return true;
    }
    // GNOME's compositor keeps its CRTCs to itself and says so on the bus.
    std::string notMutter;
    if (mutter_.Connect(&notMutter)) {
        kind_ = SessionKind::kMutter;
        if (compositor_.empty()) compositor_ = "mutter";
        return true;
    }
    kind_ = SessionKind::kWaylandBare;
    missing_ = "it offers no zwlr_gamma_control_manager_v1 (wlroots' gamma control), and " + notMutter;
    return true;
}

std::string ScreenConnection::name() const {
    return kind_ == SessionKind::kX11 ? session_.name() : waylandName_;
}

std::string ScreenConnection::DisplayText() const {
    if (kind_ == SessionKind::kX11) return "X display " + session_.name();
    // Both come from outside: the environment, the compositor's process.
    return "Wayland display " + TerminalText(waylandName_) +
           (compositor_.empty() ? std::string() : " (" + TerminalText(compositor_) + ")");
}

std::string ScreenConnection::Lost(const char* what) const {
    if (kind_ != SessionKind::kX11) return std::string(what) + ": " + LossReason();
    if (session_.lost()) return std::string(what) + ": " + ambrel_platform::ConnectionLossReason(session_);
    return std::string(what) + ": the X server refused (X display " + session_.name() + ")";
}

bool ScreenConnection::lost() const {
    if (kind_ == SessionKind::kX11) return session_.lost();
    return wayland_ != nullptr && wayland_->lost();
}

std::string ScreenConnection::LossReason() const {
    if (kind_ == SessionKind::kX11) return ambrel_platform::ConnectionLossReason(session_);
    if (wayland_ != nullptr && wayland_->lost()) return wayland_->lossReason();
    return "the " + DisplayText() + " does not answer";
}

bool ScreenConnection::ReadScreen(Screen* screen, std::string* why) {
    *screen = Screen();
    screen->display = name();
    screen->displayText = DisplayText();
    switch (kind_) {
        case SessionKind::kX11: return ReadX(screen, why);
        case SessionKind::kMutter: return ReadMutter(screen, why);
        case SessionKind::kWlroots:
        case SessionKind::kWaylandBare: return ReadWayland(screen, why);
    }
    return false;
}

bool ScreenConnection::ReadX(Screen* screen, std::string* why) {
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

bool ScreenConnection::ReadWayland(Screen* screen, std::string* why) {
    // The sizes come with the controls, and a control is the output's while
    // we hold it, so set and run keep theirs from here on. An output not
    // kept is not asked for at all (one whose name is not known yet is, and
    // is given back below).
    if (kind_ == SessionKind::kWlroots) wayland_->AskControlsOnlyOf(keptNames_);
    if (kind_ == SessionKind::kWlroots && withoutControls_.empty() && !wayland_->TakeGammaControls(why)) {
        *why = Lost("the outputs' gamma controls could not be had");
        return false;
    }
    const std::vector<ambrel_platform::WaylandOutput> outputs = wayland_->outputs();
    for (const ambrel_platform::WaylandOutput& o : outputs) {
        const bool kept =
            keptNames_.empty() || std::find(keptNames_.begin(), keptNames_.end(), o.name) != keptNames_.end();
        if (kind_ == SessionKind::kWlroots && !kept && o.gamma == ambrel_platform::WaylandGamma::kHeld) {
            if (!wayland_->Release(o.global, why)) {
                *why = Lost(("the gamma control of " + o.name + " could not be given back").c_str());
                return false;
            }
        }
        ScreenOutput out;
        out.name = o.name;
        out.crtc = o.global;
        out.hasCrtc = false;
        out.make = o.make;
        out.model = o.model;
        if (kind_ == SessionKind::kWlroots) {
            if (lookup_) lookup_(&out);
            if (o.gamma == ambrel_platform::WaylandGamma::kHeld) {
                out.gammaSize = static_cast<int>(o.gammaSize);
            } else if (!withoutControls_.empty()) {
                out.gammaProblem = withoutControls_;
            } else {
                out.gammaProblem = o.gammaFailure.empty() ? "the compositor gave no gamma control" : o.gammaFailure;
            }
        } else {
            out.gammaProblem = "no route reaches it: " + missing_;
        }
        screen->outputs.push_back(out);
    }
    return true;
}

bool ScreenConnection::ReadMutter(Screen* screen, std::string* why) {
    std::vector<ambrel_platform::MutterMonitor> monitors;
    if (!mutter_.ListMonitors(&monitors, why)) return false;
    for (const ambrel_platform::MutterMonitor& m : monitors) {
        ScreenOutput out;
        out.name = m.connector;
        out.crtc = m.crtc;
        out.gammaSize = m.gammaSize;
        out.gammaProblem = m.gammaProblem;
        out.primary = m.primary;
        out.make = m.vendor;
        out.model = m.product;
        out.serial = m.serial;
        // mutter puts no _ICC_PROFILE on Wayland: the user's profile of the
        // display is colord's default of its device.
        if (lookup_) lookup_(&out);
        screen->outputs.push_back(out);
    }
    return true;
}

bool ScreenConnection::WriteRamp(const ScreenOutput& output, const ColorRamp& ramp, std::string* why) {
    if (output.gammaSize <= 0) {
        *why = output.gammaProblem.empty() ? "the CRTC of " + output.name + " takes no gamma ramp"
                                           : output.name + ": " + output.gammaProblem;
        return false;
    }
    if (kind_ == SessionKind::kX11) {
        if (ambrel_platform::WriteCrtcGamma(session_, static_cast<uint32_t>(output.crtc), ramp.plane)) {
            return true;
        }
        *why = Lost(("the ramp of " + output.name + " was not written").c_str());
        return false;
    }
    std::vector<uint16_t> planes[3];
    FitRampToSize(ramp, output.gammaSize, planes);
    return WritePlanes(output, planes, why);
}

bool ScreenConnection::WritePlanes(const ScreenOutput& output, const std::vector<uint16_t> (&planes)[3],
                                   std::string* why) {
    switch (kind_) {
        case SessionKind::kX11: {
            ambrel_platform::CrtcGammaPlanes exact;
            for (int c = 0; c < 3; ++c) exact.plane[c] = planes[c];
            if (ambrel_platform::WriteCrtcGammaPlanes(session_, static_cast<uint32_t>(output.crtc), exact)) {
                return true;
            }
            *why = Lost(("the ramp of " + output.name + " was not written").c_str());
            return false;
        }
        case SessionKind::kWlroots:
            if (wayland_->SetGamma(static_cast<uint32_t>(output.crtc), planes, why)) return true;
            if (wayland_->lost()) *why = Lost(("the ramp of " + output.name + " was not written").c_str());
            return false;
        case SessionKind::kMutter:
            *why = "mutter keeps the CRTC of " + output.name + " to itself (the colord route reaches it)";
            return false;
        case SessionKind::kWaylandBare: break;
    }
    *why = output.name + ": no route reaches it: " + missing_;
    return false;
}

bool ScreenConnection::ReadGamma(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3],
                                 std::string* why) {
    switch (kind_) {
        case SessionKind::kX11: {
            ambrel_platform::CrtcGammaPlanes read;
            if (!ambrel_platform::ReadCrtcGamma(session_, static_cast<uint32_t>(output.crtc), &read)) {
                *why = "the CRTC of " + output.name + " could not be read back";
                if (session_.lost()) *why += ": " + ambrel_platform::ConnectionLossReason(session_);
                return false;
            }
            for (int c = 0; c < 3; ++c) planes[c] = std::move(read.plane[c]);
            return true;
        }
        case SessionKind::kWlroots:
            *why = wayland_->lost() ? Lost(("the gamma of " + output.name + " cannot be read").c_str())
                                    : "the compositor gives no gamma of " + output.name + " back";
            return false;
        case SessionKind::kMutter: return mutter_.CrtcGamma(output.name, planes, why);
        case SessionKind::kWaylandBare: break;
    }
    *why = output.name + ": no route reaches it: " + missing_;
    return false;
}

void ScreenConnection::Release(const ScreenOutput& output) {
    if (kind_ != SessionKind::kWlroots) return;
    // A compositor that went away has restored everything already.
    std::string ignored;
    wayland_->Release(static_cast<uint32_t>(output.crtc), &ignored);
}

}  // namespace ambrel_tool
