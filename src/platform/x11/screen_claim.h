// One holder per X screen, claimed the way window and compositing managers
// claim theirs: an X selection named for the screen (e.g. _AMBREL_RUN_S0),
// owned by a small unmapped window of the holder's that carries its
// process id (_NET_WM_PID) and, when it has one, the path where it
// publishes its state (_AMBREL_RUN_STATUS). The server drops the selection
// when the owner's connection closes, a crash included, so a claim is
// never left behind; and unlike a lock file it is the same whatever
// folders the holder's environment names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/x11/session.h"

namespace ambrel_platform {

struct ScreenClaimHolder {
    uint32_t window = 0;     // the owner; 0 when nobody holds the selection
    long pid = 0;            // 0 when its window carries none
    std::string statusPath;  // empty when its window carries none
};

enum class ScreenClaim {
    kClaimed,  // ours for as long as the session's connection lasts
    kHeld,     // another holds it: holder says who
    // The server answered with an error (an untrusted connection under the
    // SECURITY extension may not own selections, say); the connection
    // still works. why says which request.
    kRefused,
    kFailed,  // the server did not answer, or the connection broke; why says so
};

// The selection for a screen: prefix + "_S" + screen.
std::string ScreenClaimName(const std::string& prefix, int screen);

// Claims the selection on the session's connection, under a server grab so
// that two claimants at the same moment cannot both have it; the owner is
// read back after it is set. pid and statusPath go on the owner window.
ScreenClaim ClaimScreenSelection(XSession& session, const std::string& selection, long pid,
                                 const std::string& statusPath, ScreenClaimHolder* holder,
                                 std::string* why);

// Who holds the selection now (holder->window 0: nobody); false with the
// reason when the server did not say.
bool FindScreenSelectionHolder(XSession& session, const std::string& selection,
                               ScreenClaimHolder* holder, std::string* why);

}  // namespace ambrel_platform
