#include "platform/posix/x11/session.h"

#include <cstdlib>
#include <new>

#include "platform/posix/x11/display_probe.h"
#include "platform/posix/x11/entry_points.h"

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

bool XSession::Fail(XOpenFailure failure, const std::string& reason, std::string* why) {
    failure_ = failure;
    if (why != nullptr) {
        try {
            *why = reason;
        } catch (const std::bad_alloc&) {
            why->clear();
        }
    }
    return false;
}

bool XSession::Open(std::string* why) {
    Close();
    failure_ = XOpenFailure::kNone;
    lost_ = false;
    try {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') {
            return Fail(XOpenFailure::kNoDisplay, "DISPLAY is not set", why);
        }
        name_ = name;
        std::string loadFailure;
        x_ = LoadXEntryPoints(&loadFailure);
        if (x_ == nullptr) return Fail(XOpenFailure::kNoLibraries, loadFailure, why);

        switch (ProbeDisplay(name_, kXAnswerDeadline)) {
        case DisplayProbe::kSilent:
            failure_ = XOpenFailure::kNotAnswering;  // which the reason reads
            return Fail(XOpenFailure::kNotAnswering, ConnectionLossReason(*this), why);
        case DisplayProbe::kNoMemory:
            return Fail(XOpenFailure::kNoMemory, "out of memory", why);
        default:
            break;  // answered, or left to Xlib, which fails at once where nothing listens
        }
        display_ = x_->openDisplay(name_.c_str());
        if (display_ == nullptr) {
            return Fail(XOpenFailure::kCannotOpen, "X display " + name_ + " cannot be opened", why);
        }
        if (x_->setIOErrorExitHandler != nullptr) {
            x_->setIOErrorExitHandler(display_, OnConnectionLost, &lost_);
        }
        if (!watchdog_.Start(x_->connectionNumber(display_))) {
            Close();
            return Fail(XOpenFailure::kNoMemory, "no thread to bound the waits on X display " + name_, why);
        }
        bool randr = false;
        bool failed = false;
        {
            XErrorTrap trap(*this);
            int errorBase = 0, major = 0, minor = 0;
            randr = x_->queryRandr(display_, &randrEventBase_, &errorBase) &&
                    x_->queryRandrVersion(display_, &major, &minor) &&
                    (major > kRandrMajor || (major == kRandrMajor && minor >= kRandrMinor));
            failed = trap.Failed();
        }
        if (failed) {
            const std::string reason = ConnectionLossReason(*this);
            Close();
            return Fail(silent() ? XOpenFailure::kNotAnswering : XOpenFailure::kBroken, reason, why);
        }
        if (!randr) {
            Close();
            return Fail(XOpenFailure::kNoRandr,
                        "X display " + name_ + " has no RandR 1.2 (CRTC gamma)", why);
        }
        return true;
    } catch (const std::bad_alloc&) {
        Close();
        return Fail(XOpenFailure::kNoMemory, "out of memory", why);
    }
}

void XSession::Close() {
    if (display_ != nullptr) {
        // XCloseDisplay waits for the server too; the trap bounds that wait.
        XErrorTrap trap(*this);
        x_->closeDisplay(display_);
        display_ = nullptr;
    }
    // After the close: the watchdog's own descriptor keeps the socket until here.
    watchdog_.Stop();
}

std::string ConnectionLossReason(const XSession& session) {
    if (session.silent() || session.failure() == XOpenFailure::kNotAnswering) {
        return std::string(kDisplayDidNotAnswer) + " (X display " + session.name() + ")";
    }
    return "X display " + session.name() + " broke off the connection";
}

XErrorTrap::XErrorTrap(XSession& session) : session_(session) {
    activeTrap.display = session.display_;
    activeTrap.lost = &session.lost_;
    activeTrap.errors = 0;
    activeTrap.hostErrorHandler = session.x_->setErrorHandler(OnXError);
    activeTrap.hostIOErrorHandler = session.x_->setIOErrorHandler(OnXIOError);
    session.watchdog_.Arm();
}

XErrorTrap::~XErrorTrap() {
    // Errors still under way arrive while our handler is in place; with no
    // request unanswered (Failed has just waited, say) there is nothing to wait for.
    Display* display = session_.display_;
    if (display != nullptr && !session_.lost_ &&
        NextRequest(display) - 1 != LastKnownRequestProcessed(display)) {
        session_.x_->sync(display, False);
    }
    session_.watchdog_.Disarm();
    session_.x_->setErrorHandler(activeTrap.hostErrorHandler);
    session_.x_->setIOErrorHandler(activeTrap.hostIOErrorHandler);
    activeTrap = ActiveTrap();
}

bool XErrorTrap::Failed() {
    if (session_.lost_) return true;
    session_.x_->sync(session_.display_, False);
    return activeTrap.errors != 0 || session_.lost_;
}

}  // namespace ambrel_platform
