// ambrel.exe autostart on|off: run at the user's logon, through the
// windowless twin so that no console window opens.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/terminal_text.h"
#include "commands/windows/command_report.h"
#include "commands/windows/windows_commands.h"
#include "platform/win32/monitor_profiles.h"
#include "platform/win32/program_paths.h"
#include "platform/win32/user_autostart.h"

namespace ambrel_tool {
namespace {

const char kHelp[] =
    "usage: ambrel autostart on|off|status\n"
    "\n"
    "on: starts 'ambrelw.exe run' (the windowless ambrel beside this one, which takes its\n"
    "settings from %APPDATA%\\ambrel\\ambrel.conf) at each logon of this user, as the value\n"
    "\"ambrel\" of HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run; off removes that\n"
    "value; status says whether it is there and what it starts.\n"
    "\n"
    "Exit codes: 0 done; 1 the value cannot be written or removed, or ambrelw.exe is\n"
    "missing beside ambrel.exe; 2 usage error.\n";

const char kValueName[] = "ambrel";

std::string WindowlessProgram(std::string* why) {
    const std::string self = ambrel_platform::ProgramPath();
    const size_t slash = self.find_last_of("\\/");
    if (self.empty() || slash == std::string::npos) {
        *why = "the program's own folder is unknown";
        return std::string();
    }
    const std::string twin = self.substr(0, slash + 1) + "ambrelw.exe";
    std::vector<uint8_t> probe;
    if (!ambrel_platform::ReadFileBytes(twin, 64u * 1024u * 1024u, &probe, why)) {
        *why = "the windowless program is missing: " + *why;
        return std::string();
    }
    return twin;
}

}  // namespace

int RunLogonAutostart(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {});
    if (line.Has("--help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.size() != 1 ||
        (line.positionals[0] != "on" && line.positionals[0] != "off" && line.positionals[0] != "status")) {
        throw UsageError("autostart takes on, off or status");
    }
    const std::string& what = line.positionals[0];
    std::string why;
    if (what == "on") {
        const std::string twin = WindowlessProgram(&why);
        const std::string command = "\"" + twin + "\" run";
        if (twin.empty() || !ambrel_platform::WriteLogonCommand(kValueName, command, &why)) {
            SayFailure("autostart", why);
            return kExitFailed;
        }
        PrintLine(stdout, "at each logon: " + command);
        return kExitSuccess;
    }
    if (what == "off") {
        bool removed = false;
        if (!ambrel_platform::RemoveLogonCommand(kValueName, &removed, &why)) {
            SayFailure("autostart", why);
            return kExitFailed;
        }
        PrintLine(stdout, removed ? "no longer started at logon" : "was not started at logon");
        return kExitSuccess;
    }
    std::string command;
    bool present = false;
    if (!ambrel_platform::ReadLogonCommand(kValueName, &command, &present, &why)) {
        SayFailure("autostart", why);
        return kExitFailed;
    }
    PrintLine(stdout, present ? "at each logon: " + command : "not started at logon");
    return kExitSuccess;
}

}  // namespace ambrel_tool
