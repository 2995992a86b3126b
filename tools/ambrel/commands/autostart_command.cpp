// ambrel autostart on|off: `ambrel run` at login, through the user's systemd
// or an XDG autostart entry.
#include <cstdio>

#include "cli/command_line.h"
#include "commands/commands.h"

namespace ambrel_tool {

int RunAutostart(int, char**, int) {
    std::fputs("ambrel autostart: not built yet\n", stderr);
    return kExitFailed;
}

}  // namespace ambrel_tool
