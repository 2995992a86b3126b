#include "platform/x11/session.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/x11/display_socket.h"
#include "platform/x11/entry_points.h"
#include "platform/x11/reply_bounds.h"
#include "platform/x11/reply_wait.h"
#include "platform/x11/setup_probe.h"

namespace ambrel_platform {
namespace {

constexpr uint32_t kRandrMajor = 1;
constexpr uint32_t kRandrMinor = 2;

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
    malformed_ = false;
    try {
        if (Connect(why)) return true;
    } catch (const std::bad_alloc&) {
        Fail(XOpenFailure::kNoMemory, "out of memory", why);
    }
    Close();
    return false;
}

bool XSession::Connect(std::string* why) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return Fail(XOpenFailure::kNoDisplay, "DISPLAY is not set", why);
    }
    name_ = name;
    std::string loadFailure;
    x_ = LoadXEntryPoints(&loadFailure);
    if (x_ == nullptr) return Fail(XOpenFailure::kNoLibraries, loadFailure, why);

    const std::string cannotOpen = "X display " + name_ + " cannot be opened";
    DisplayAddress address;
    if (!ParseDisplayName(name_, &address)) return Fail(XOpenFailure::kCannotOpen, cannotOpen, why);
    // Each connect bounded by the deadline; false once Fail has said why.
    const auto reach = [&](int* fd) {
        switch (ConnectDisplaySocket(address, std::chrono::steady_clock::now() + kXAnswerDeadline, fd)) {
        case DisplaySocket::kConnected:
            return true;
        case DisplaySocket::kSilent:
            failure_ = XOpenFailure::kNotAnswering;  // which the reason reads
            return Fail(XOpenFailure::kNotAnswering, ConnectionLossReason(*this), why);
        case DisplaySocket::kUnreached:
            return Fail(XOpenFailure::kCannotOpen, cannotOpen, why);
        case DisplaySocket::kNoMemory:
            break;
        }
        return Fail(XOpenFailure::kNoMemory, "out of memory", why);
    };
    int fd = -1;
    if (!reach(&fd)) return false;
    XAuthCookie cookie;
    const bool withCookie = FindCookieFor(fd, address.display, &cookie);
    // A first connection only asks whether the server lets us in: a refusal
    // handed to XCB would have its reason written to the host's standard error.
    const SetupAnswer answer =
        ProbeSetup(fd, withCookie ? &cookie : nullptr, std::chrono::steady_clock::now() + kXAnswerDeadline);
    ::close(fd);
    if (answer == SetupAnswer::kSilent) {
        failure_ = XOpenFailure::kNotAnswering;
        return Fail(XOpenFailure::kNotAnswering, ConnectionLossReason(*this), why);
    }
    if (answer != SetupAnswer::kAccepted) return Fail(XOpenFailure::kCannotOpen, cannotOpen, why);
    if (!reach(&fd)) return false;
    if (!watchdog_.Start(fd)) {
        ::close(fd);
        return Fail(XOpenFailure::kNoMemory, "no thread to bound the waits on X display " + name_,
                    why);
    }
    xcb_auth_info_t auth = {};
    if (withCookie) {
        auth.namelen = static_cast<int>(cookie.name.size());
        auth.name = &cookie.name[0];
        auth.datalen = static_cast<int>(cookie.data.size());
        auth.data = &cookie.data[0];
    }
    // The setup exchange waits for the server: under the watchdog. XCB owns
    // the socket from here, and reports any failure as a broken connection
    // (a server that let the probe in and refuses this one still has libxcb
    // write its reason to fd 2).
    watchdog_.Arm();
    connection_ = x_->connectToFd(fd, withCookie ? &auth : nullptr);
    watchdog_.Disarm();
    if (x_->connectionHasError(connection_) != 0) {
        const bool silent = watchdog_.fired();
        x_->disconnect(connection_);
        connection_ = nullptr;
        if (silent) {
            failure_ = XOpenFailure::kNotAnswering;
            return Fail(XOpenFailure::kNotAnswering, ConnectionLossReason(*this), why);
        }
        return Fail(XOpenFailure::kCannotOpen, cannotOpen, why);
    }

    const xcb_setup_t* setup = x_->getSetup(connection_);
    if (!SetupHolds(*setup)) {
        MarkMalformed();
        return Fail(XOpenFailure::kBroken, ConnectionLossReason(*this), why);
    }
    xcb_screen_iterator_t screens = x_->setupRootsIterator(setup);
    for (int i = 0; i < address.screen && screens.rem > 0; ++i) x_->screenNext(&screens);
    if (screens.rem <= 0) {
        return Fail(XOpenFailure::kCannotOpen, "X display " + name_ + " has no such screen", why);
    }
    root_ = screens.data->root;

    bool randr = false;
    bool failed = false;
    {
        XErrorTrap trap(*this);
        const xcb_query_extension_reply_t* extension =
            x_->getExtensionData(connection_, x_->randr);
        if (extension != nullptr && extension->present) {
            randrEventBase_ = extension->first_event;
            xcb_generic_error_t* error = nullptr;
            auto* version = static_cast<xcb_randr_query_version_reply_t*>(AwaitReply(
                *this, x_->randrQueryVersion(connection_, kRandrMajor, 3).sequence, &error));
            std::free(error);
            if (version != nullptr && !FixedReplyHolds(version, sizeof *version)) {
                MarkMalformed();
            } else if (version != nullptr) {
                randr = version->major_version > kRandrMajor ||
                        (version->major_version == kRandrMajor &&
                         version->minor_version >= kRandrMinor);
                std::free(version);
            }
        }
        failed = trap.Failed();
    }
    if (failed) {
        return Fail(silent() ? XOpenFailure::kNotAnswering : XOpenFailure::kBroken,
                    ConnectionLossReason(*this), why);
    }
    if (!randr) {
        return Fail(XOpenFailure::kNoRandr, "X display " + name_ + " has no RandR 1.2 (CRTC gamma)",
                    why);
    }
    return true;
}

void XSession::Close() {
    // No wait: XCB shuts the socket and frees what it holds.
    if (connection_ != nullptr) x_->disconnect(connection_);
    connection_ = nullptr;
    root_ = 0;
    // After the disconnect: the watchdog's own descriptor keeps the socket until here.
    watchdog_.Stop();
}

std::string ConnectionLossReason(const XSession& session) {
    if (session.malformed()) {
        return std::string(kMalformedReply) + " (X display " + session.name() + ")";
    }
    if (session.silent() || session.failure() == XOpenFailure::kNotAnswering) {
        return std::string(kDisplayDidNotAnswer) + " (X display " + session.name() + ")";
    }
    return "X display " + session.name() + " broke off the connection";
}

XErrorTrap::XErrorTrap(XSession& session) : session_(session) { session.watchdog_.Arm(); }

XErrorTrap::~XErrorTrap() {
    session_.watchdog_.Disarm();
    Failed();
}

bool XErrorTrap::Failed() {
    if (session_.connection_ != nullptr && !session_.lost_ &&
        session_.x_->connectionHasError(session_.connection_) != 0) {
        session_.lost_ = true;
    }
    return session_.lost_ || session_.connection_ == nullptr;
}

}  // namespace ambrel_platform
