// One connection to the X display that DISPLAY names, held for the length of
// one driver call, and the RandR view of its default screen. X errors on the
// connection are caught while a trap is set and never reach the host's
// handlers, whose own displays keep their handlers as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/x11_entry_points.h"

namespace ambrel_platform {

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Loads the X libraries, opens the display and checks for RandR 1.2 or
    // later (CRTC gamma); false with the reason in why (when given).
    bool Open(std::string* why);

    Display* display() const { return display_; }
    const XEntryPoints& x() const { return *x_; }
    // The display's name as DISPLAY gives it, e.g. ":0".
    const std::string& name() const { return name_; }
    // The connection broke; nothing more is asked of it.
    bool lost() const { return lost_; }

private:
    friend class XErrorTrap;
    const XEntryPoints* x_ = nullptr;
    Display* display_ = nullptr;
    std::string name_;
    bool lost_ = false;
};

// Catches every X error and I/O error of the session's connection for its
// scope; the host's handlers are back when it ends. One trap at a time: the
// host calls from one thread.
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
    XErrorHandler hostErrorHandler_ = nullptr;
    XIOErrorHandler hostIOErrorHandler_ = nullptr;
};

struct RandrOutput {
    RROutput id = 0;
    std::string name;
    bool connected = false;
    RRCrtc crtc = 0;  // 0 when the output drives no CRTC
};

// The outputs of the default screen in RandR order; empty on failure.
std::vector<RandrOutput> ListOutputs(XSession& session);

// Index of the output the presets reach: the first connected one with a
// CRTC; -1 when there is none.
int GammaOutputIndex(const std::vector<RandrOutput>& outputs);

// The CRTC's gamma size, 0 when it cannot be had.
int CrtcGammaSize(XSession& session, RRCrtc crtc);

// Puts three planes of 256 entries on the CRTC, resampled to its gamma size;
// false when the server refused or the connection broke.
bool WriteCrtcGamma(XSession& session, RRCrtc crtc, const uint16_t (&planes)[3][256]);

}  // namespace ambrel_platform
