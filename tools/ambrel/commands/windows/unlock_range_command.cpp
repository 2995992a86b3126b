// ambrel.exe unlock-range: GdiIcmGammaRange = 256, so that Windows takes
// every ramp; nothing else of the ICM key is touched.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/terminal_text.h"
#include "commands/windows/command_report.h"
#include "commands/windows/windows_commands.h"
#include "platform/win32/icm_range.h"

namespace ambrel_tool {
namespace {

const char kHelp[] =
    "usage: ambrel unlock-range\n"
    "\n"
    "Sets GdiIcmGammaRange (a DWORD under HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM)\n"
    "to 256, which lifts the range Windows holds gamma ramps to: warm temperatures and low\n"
    "brightness are set as asked instead of the nearest ramp within the range. Only that\n"
    "value is written. It needs an administrator's rights (an elevated prompt), and takes\n"
    "effect after signing out and in again, or a restart.\n"
    "\n"
    "Exit codes: 0 written; 1 not written (without an administrator's rights, or the\n"
    "system refused); 2 usage error.\n";

}  // namespace

int RunUnlockRange(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {});
    if (line.Has("--help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    std::string why;
    switch (ambrel_platform::UnlockGammaRange(&why)) {
        case ambrel_platform::RegistryWrite::kWritten:
            PrintLine(stdout, "GdiIcmGammaRange is 256: Windows takes every ramp after you sign out and in "
                              "again, or restart");
            return kExitSuccess;
        case ambrel_platform::RegistryWrite::kAccessDenied:
            SayFailure("unlock-range", "GdiIcmGammaRange needs an administrator's rights to be written (" + why +
                                           "): run 'ambrel unlock-range' from a prompt opened as administrator");
            return kExitFailed;
        case ambrel_platform::RegistryWrite::kFailed: break;
    }
    SayFailure("unlock-range", "GdiIcmGammaRange cannot be written: " + why);
    return kExitFailed;
}

}  // namespace ambrel_tool
