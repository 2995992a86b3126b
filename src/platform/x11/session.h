// One connection to the X display that DISPLAY names, and the scope every
// call on it runs in. Nothing here waits on the server without a bound:
// the socket is connected by a deadline, and every wait after that (the
// connection setup included) is cut off by the session's watchdog, which
// breaks the connection (the call fails, the process goes on). The
// connection is XCB's: X errors come back to the request that caused them,
// and nothing process-wide that the host owns (Xlib's handlers) is touched.
#pragma once

#include <cstdint>
#include <string>

#include "platform/x11/answer_watchdog.h"

struct xcb_connection_t;  // XCB's own, kept out of this header

namespace ambrel_platform {

struct XEntryPoints;

// Why Open failed.
enum class XOpenFailure {
    kNone,
    kNoDisplay,     // "DISPLAY is not set"
    kNoLibraries,   // libxcb or libxcb-randr missing, or lacking a call
    kNotAnswering,  // "the display did not answer"
    kCannotOpen,    // nothing listens there, or the server refused us
    kNoRandr,       // no RandR 1.2, so no CRTC gamma
    kBroken,        // the connection broke while it was being set up
    kNoMemory,
};

// The reason Open gives for a display that did not answer in time; the same
// words begin ConnectionLossReason for one that stopped answering later.
inline constexpr char kDisplayDidNotAnswer[] = "the display did not answer";
// What ConnectionLossReason begins with for a server whose reply did not
// hold its own counts.
inline constexpr char kMalformedReply[] = "the X server sent a malformed reply";

class XSession {
public:
    XSession() = default;
    ~XSession() { Close(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Loads the X libraries, connects to the display with every wait
    // bounded by kXAnswerDeadline and checks for RandR 1.2 or later (CRTC
    // gamma); false with the reason in why (when given).
    bool Open(std::string* why);
    // Closes the connection (the destructor does too); Open may follow.
    void Close();

    xcb_connection_t* connection() const { return connection_; }
    const XEntryPoints& x() const { return *x_; }
    // The default screen's root window.
    uint32_t root() const { return root_; }
    // The display's name as DISPLAY gives it, e.g. ":0".
    const std::string& name() const { return name_; }
    XOpenFailure failure() const { return failure_; }
    // The connection broke; nothing more is asked of it.
    bool lost() const { return lost_; }
    // It broke because the server did not answer within the deadline.
    bool silent() const { return watchdog_.fired(); }
    // A reply did not hold what its counts claim: the server is broken, so
    // the session is lost and nothing of that reply is read.
    void MarkMalformed() { lost_ = malformed_ = true; }
    bool malformed() const { return malformed_; }
    // RandR's first event code on this display, for its notify events.
    int randrEventBase() const { return randrEventBase_; }

private:
    friend class XErrorTrap;
    bool Fail(XOpenFailure failure, const std::string& reason, std::string* why);
    bool Connect(std::string* why);

    const XEntryPoints* x_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::string name_;
    XOpenFailure failure_ = XOpenFailure::kNone;
    bool lost_ = false;
    bool malformed_ = false;
    int randrEventBase_ = 0;
    AnswerWatchdog watchdog_;
};

// Why a session that was open has lost its connection: "the display did not
// answer (X display :0)" when the deadline cut it, "the X server sent a
// malformed reply (X display :0)", else that it broke off.
std::string ConnectionLossReason(const XSession& session);

// The scope of one call on the session: each wait on the server inside it
// is bounded by kXAnswerDeadline from the scope's start, and a connection
// that breaks meanwhile marks the session lost.
class XErrorTrap {
public:
    explicit XErrorTrap(XSession& session);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // True when the connection broke (the session is marked lost).
    bool Failed();

private:
    XSession& session_;
};

}  // namespace ambrel_platform
