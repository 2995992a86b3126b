#include "platform/posix/x11_session.h"

#include <cstdlib>
#include <new>

#include "platform/posix/crtc_gamma_resample.h"

namespace ambrel_platform {
namespace {

// The trap in force; Xlib's handlers are process-wide and take no user data.
struct ActiveTrap {
    Display* display = nullptr;
    bool* lost = nullptr;
    int errors = 0;
    XErrorHandler hostErrorHandler = nullptr;
    XIOErrorHandler hostIOErrorHandler = nullptr;
};
ActiveTrap activeTrap;

// Errors of other connections (the host's own) go on to the host's handler.
int OnXError(Display* display, XErrorEvent* event) {
    if (display == activeTrap.display) {
        ++activeTrap.errors;
        return 0;
    }
    return activeTrap.hostErrorHandler != nullptr ? activeTrap.hostErrorHandler(display, event)
                                                  : 0;
}

// Returning lets libX11 go on to the connection's exit handler below.
int OnXIOError(Display* display) {
    if (display == activeTrap.display) {
        if (activeTrap.lost != nullptr) *activeTrap.lost = true;
        return 0;
    }
    return activeTrap.hostIOErrorHandler != nullptr ? activeTrap.hostIOErrorHandler(display) : 0;
}

// Set on our connection only: a lost server marks the session instead of
// ending the process, which is what libX11 does by default.
void OnConnectionLost(Display* /*display*/, void* lost) { *static_cast<bool*>(lost) = true; }

constexpr int kRandrMajor = 1;
constexpr int kRandrMinor = 2;

}  // namespace

XSession::~XSession() {
    if (display_ == nullptr) return;
    XErrorTrap trap(*this);
    x_->closeDisplay(display_);
    display_ = nullptr;
}

bool XSession::Open(std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return fail("DISPLAY is not set");
    name_ = name;
    std::string loadFailure;
    x_ = LoadXEntryPoints(&loadFailure);
    if (x_ == nullptr) return fail(loadFailure);

    display_ = x_->openDisplay(name_.c_str());
    if (display_ == nullptr) return fail("X display " + name_ + " cannot be opened");
    if (x_->setIOErrorExitHandler != nullptr) {
        x_->setIOErrorExitHandler(display_, OnConnectionLost, &lost_);
    }
    XErrorTrap trap(*this);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool randr = x_->queryRandr(display_, &eventBase, &errorBase) &&
                       x_->queryRandrVersion(display_, &major, &minor) &&
                       (major > kRandrMajor || (major == kRandrMajor && minor >= kRandrMinor));
    if (trap.Failed()) return fail("X display " + name_ + " broke off the connection");
    if (!randr) return fail("X display " + name_ + " has no RandR 1.2 (CRTC gamma)");
    return true;
}

XErrorTrap::XErrorTrap(XSession& session) : session_(session) {
    activeTrap.display = session.display_;
    activeTrap.lost = &session.lost_;
    activeTrap.errors = 0;
    hostErrorHandler_ = session.x_->setErrorHandler(OnXError);
    hostIOErrorHandler_ = session.x_->setIOErrorHandler(OnXIOError);
    activeTrap.hostErrorHandler = hostErrorHandler_;
    activeTrap.hostIOErrorHandler = hostIOErrorHandler_;
}

XErrorTrap::~XErrorTrap() {
    // Errors still under way arrive while our handler is in place.
    if (session_.display_ != nullptr && !session_.lost_) session_.x_->sync(session_.display_, False);
    session_.x_->setErrorHandler(hostErrorHandler_);
    session_.x_->setIOErrorHandler(hostIOErrorHandler_);
    activeTrap = ActiveTrap();
}

bool XErrorTrap::Failed() {
    if (session_.lost_) return true;
    session_.x_->sync(session_.display_, False);
    return activeTrap.errors != 0 || session_.lost_;
}

std::vector<RandrOutput> ListOutputs(XSession& session) {
    std::vector<RandrOutput> outputs;
    if (session.display() == nullptr || session.lost()) return outputs;
    const XEntryPoints& x = session.x();
    Display* display = session.display();
    XErrorTrap trap(session);
    const Window root = x.rootWindow(display, x.defaultScreen(display));
    XRRScreenResources* resources = x.getScreenResourcesCurrent(display, root);
    if (resources == nullptr) return outputs;
    try {
        for (int i = 0; i < resources->noutput && !session.lost(); ++i) {
            XRROutputInfo* info = x.getOutputInfo(display, resources, resources->outputs[i]);
            if (info == nullptr) continue;
            RandrOutput output;
            output.id = resources->outputs[i];
            output.name.assign(info->name, static_cast<size_t>(info->nameLen));
            output.connected = info->connection == RR_Connected;
            output.crtc = info->crtc;
            x.freeOutputInfo(info);
            outputs.push_back(output);
        }
    } catch (const std::bad_alloc&) {
        outputs.clear();
    }
    x.freeScreenResources(resources);
    if (trap.Failed()) outputs.clear();
    return outputs;
}

int GammaOutputIndex(const std::vector<RandrOutput>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].connected && outputs[i].crtc != 0) return static_cast<int>(i);
    }
    return -1;
}

int CrtcGammaSize(XSession& session, RRCrtc crtc) {
    if (session.display() == nullptr || session.lost()) return 0;
    XErrorTrap trap(session);
    const int size = session.x().getCrtcGammaSize(session.display(), crtc);
    return trap.Failed() || size < 0 ? 0 : size;
}

bool WriteCrtcGamma(XSession& session, RRCrtc crtc, const uint16_t (&planes)[3][256]) {
    const int size = CrtcGammaSize(session, crtc);
    if (size <= 0) return false;
    const XEntryPoints& x = session.x();
    XErrorTrap trap(session);
    XRRCrtcGamma* gamma = x.allocGamma(size);
    if (gamma == nullptr) return false;
    ResampleGammaPlane(planes[0], gamma->red, size);
    ResampleGammaPlane(planes[1], gamma->green, size);
    ResampleGammaPlane(planes[2], gamma->blue, size);
    x.setCrtcGamma(session.display(), crtc, gamma);
    x.freeGamma(gamma);
    return !trap.Failed();
}

}  // namespace ambrel_platform
