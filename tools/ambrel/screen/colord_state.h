// What the colord route changed on an output, kept between commands in
// $XDG_STATE_HOME/ambrel/ so that `reset` can undo exactly that: the
// device's default before the first `set`, the profile made default since,
// and the output's characterisation as it was before the first `set` (after
// it, the desktop shows our own profile in the output's place).
#pragma once

#include <string>

namespace ambrel_tool {

struct ColordRouteState {
    std::string output;
    std::string deviceId;
    // The device's default before the first set: colord's profile id and its
    // file; both empty when the device had no default.
    std::string previousDefaultId;
    std::string previousDefaultFile;
    // colord's object of the reading profile made default last.
    std::string profile;
    // Where the output's characterisation came from before the first set
    // (the words of `outputs`), and the profile file it is read from now:
    // the user's own file, or a copy of the bytes an X property held.
    std::string source;
    std::string sourceFile;
};

// The state file of an output: $XDG_STATE_HOME/ambrel/colord-NAME.
std::string ColordStatePath(const std::string& output);

// The lock file beside it that set and reset hold (output_lock.h):
// $XDG_STATE_HOME/ambrel/colord-NAME.lock.
std::string ColordLockPath(const std::string& output);

// false when there is none (why empty), or it cannot be read or is damaged
// (why says, naming the file: cut short, or no output or device in it).
bool LoadColordState(const std::string& output, ColordRouteState* state, std::string* why);
// Written atomically; false with the reason in why (a value that a line
// cannot hold included).
bool SaveColordState(const ColordRouteState& state, std::string* why);
// Keeps a copy of an X property's profile bytes as the output's source; its
// path in path.
bool SaveSourceCopy(const std::string& output, const std::string& bytes, std::string* path,
                    std::string* why);
// Removes the state file and the source copy of the output.
void ForgetColordState(const std::string& output);

}  // namespace ambrel_tool
