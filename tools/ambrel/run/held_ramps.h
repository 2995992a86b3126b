// What each output held before `ambrel run` first wrote to it, kept in a
// small file beside the run's lock ($XDG_RUNTIME_DIR/ambrel-run-local-0.held
// for ":0"), so that the run after a crash puts back what the screen showed
// before either run, not the ramp the crashed one left. Written whole and
// renamed into place before each first write; removed at a clean stop.
#pragma once

#include <map>
#include <string>

#include "platform/x11/crtc_gamma.h"

namespace ambrel_tool {

// By output name, as the X server names it.
using HeldRamps = std::map<std::string, ambrel_platform::CrtcGammaPlanes>;

struct HeldRampsFile {
    long pid = 0;  // the run that wrote it
    HeldRamps held;
};

// Where the state of a display is kept (the lock's folder and naming).
std::string HeldRampsPath(const std::string& display);

// The file's text, and back. Names are hex, so any byte the server puts in
// a name survives; a text that is malformed in any way is refused whole.
std::string HeldRampsText(const HeldRampsFile& file);
bool ParseHeldRampsText(const std::string& text, HeldRampsFile* file, std::string* why);

// Writes the file for the display atomically (a temporary file in the same
// folder, renamed over it); false with one line.
bool WriteHeldRamps(const std::string& display, const HeldRampsFile& file, std::string* why);

// The state a run that is no longer alive left for the display; false (and
// held empty) when there is none, its writer still runs, or it is no file
// of this user's. A malformed file is said in why.
bool ReadLeftHeldRamps(const std::string& display, HeldRampsFile* file, std::string* why);

// The state of our own run gone (at a clean stop).
void RemoveHeldRamps(const std::string& display);

}  // namespace ambrel_tool
