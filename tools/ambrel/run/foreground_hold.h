// set on a wlroots compositor: the ramps last only while this process keeps
// its connection, so it stays in the foreground until told to end.
#pragma once

#include <string>

#include "screen/screen_connection.h"

namespace ambrel_tool {

// Blocks SIGINT, SIGTERM and SIGHUP (the hold's own signals from here on).
void BlockHoldSignals();

// Waits, reading the compositor's events, until SIGINT, SIGTERM or SIGHUP
// arrives (true) or the compositor goes away (false, with one line).
// BlockHoldSignals comes first.
bool HoldUntilSignalled(ScreenConnection& screen, std::string* why);

}  // namespace ambrel_tool
