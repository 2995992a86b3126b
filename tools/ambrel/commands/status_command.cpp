// ambrel status and ambrel toggle: the display's running `ambrel run`,
// found through its lock, asked what it shows or told to toggle.
#include <cstdio>

#include "cli/command_line.h"
#include "commands/commands.h"

namespace ambrel_tool {

int RunStatus(int, char**, int) {
    std::fputs("ambrel status: not built yet\n", stderr);
    return kExitFailed;
}

int RunToggle(int, char**, int) {
    std::fputs("ambrel toggle: not built yet\n", stderr);
    return kExitFailed;
}

}  // namespace ambrel_tool
