// One connection to the X display that DISPLAY names, and the error trap
// every call on it runs under. Nothing here waits on the server without a
// bound: the connection is opened only once the server has answered a
// connection setup of our own within the deadline, and every later wait is
// cut off by the session's watchdog, which breaks the connection (the call
// fails, the process goes on). X errors on the connection are caught while
// a trap is set and never reach the host's handlers, whose own displays
// keep their handlers as they were.
#pragma once

#include <string>

#include "platform/posix/x11/answer_watchdog.h"

struct _XDisplay;  // Xlib's Display, kept out of this header for its macros

namespace ambrel_platform {

struct XEntryPoints;

// Why Open failed.
enum class XOpenFailure {
    kNone,
    kNoDisplay,     // "DISPLAY is not set"
    kNoLibraries,   // libX11 or libXrandr missing, or lacking a call
    kNotAnswering,  // "the display did not answer"
    kCannotOpen,    // nothing listens there, or the server refused us
    kNoRandr,       // no RandR 1.2, so no CRTC gamma
    kBroken,        // the connection broke while it was being set up
    kNoMemory,
};

// The reason Open gives for a display that did not answer in time; the same
// words end ConnectionLossReason for one that stopped answering later.
inline constexpr char kDisplayDidNotAnswer[] = "the display did not answer";

class XSession {
public:
    XSession() = default;
    ~XSession() { Close(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Loads the X libraries, checks that the server answers within
    // kXAnswerDeadline, opens the display and checks for RandR 1.2 or later
    // (CRTC gamma); false with the reason in why (when given).
    bool Open(std::string* why);
    // Closes the connection (the destructor does too); Open may follow.
    void Close();

    _XDisplay* display() const { return display_; }
    const XEntryPoints& x() const { return *x_; }
    // The display's name as DISPLAY gives it, e.g. ":0".
    const std::string& name() const { return name_; }
    XOpenFailure failure() const { return failure_; }
    // The connection broke; nothing more is asked of it.
    bool lost() const { return lost_; }
    // It broke because the server did not answer within the deadline.
    bool silent() const { return watchdog_.fired(); }
    // RandR's first event code on this display, for its notify events.
    int randrEventBase() const { return randrEventBase_; }

private:
    friend class XErrorTrap;
    bool Fail(XOpenFailure failure, const std::string& reason, std::string* why);

    const XEntryPoints* x_ = nullptr;
    _XDisplay* display_ = nullptr;
    std::string name_;
    XOpenFailure failure_ = XOpenFailure::kNone;
    bool lost_ = false;
    int randrEventBase_ = 0;
    AnswerWatchdog watchdog_;
};

// Why a session that was open has lost its connection: "the display did not
// answer (X display :0)" when the deadline cut it, else that it broke off.
std::string ConnectionLossReason(const XSession& session);

// Catches every X error and I/O error of the session's connection for its
// scope, and bounds each wait on the server inside it by kXAnswerDeadline
// from the scope's start; the host's handlers are back when it ends. One
// trap at a time: the host calls from one thread.
class XErrorTrap {
public:
    explicit XErrorTrap(XSession& session);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer what was sent so far; true when any
    // request of this scope failed or the connection broke.
    bool Failed();

private:
    XSession& session_;
};

}  // namespace ambrel_platform
