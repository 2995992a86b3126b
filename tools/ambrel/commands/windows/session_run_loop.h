// ambrel.exe run's loop: every chosen monitor at the schedule's ramp (fitted
// to the range Windows takes), re-applied with read-back after the events
// that reset ramps (a display change, resume, unlock, the display coming
// on), paused and resumed from the tray and the hotkey, and each monitor's
// ramp at start put back at the end. One run a session.
#pragma once

#include <functional>
#include <string>

#include "cli/hotkey_value.h"
#include "run/run_options.h"

namespace ambrel_tool {

// What run takes beyond the Linux options: the toggle's hotkey and the
// read-back interval (0: read back only after the events).
struct SessionRunOptions {
    RunOptions run;
    bool hasHotkey = false;
    HotkeyValue hotkey;
    double pollSeconds = 0.0;
};

struct SessionRunSettings {
    SessionRunOptions options;
    // The configuration again (the tray's reload); false with the reason.
    std::function<bool(SessionRunOptions*, std::string*)> reload;
};

// 0 when stopped and every monitor put back; 1 when the start failed or a
// monitor could not be put back.
int RunSessionLoop(const SessionRunSettings& settings);

}  // namespace ambrel_tool
