// ambrel.exe (and its windowless twin ambrelw.exe): the daily commands on
// the Windows desktop's monitors.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_json.h"
#include "commands/windows/command_report.h"
#include "commands/windows/windows_commands.h"
#include "platform/win32/program_paths.h"

namespace {

const char kUsage[] =
    "usage: ambrel COMMAND [OPTIONS]\n"
    "\n"
    "Colour temperature for the Windows desktop's monitors, each solved on its own\n"
    "primaries over its own calibration.\n"
    "\n"
    "  outputs       the monitors and what characterises each\n"
    "  set KELVIN    a colour temperature on the monitors\n"
    "  reset         each monitor's own calibration back\n"
    "  run           the temperature of the moment, by the Sun or the clock, until stopped\n"
    "  autostart     run at each logon (on, off, status)\n"
    "  unlock-range  lift the range Windows holds ramps to (as an administrator)\n"
    "  version       the version\n"
    "\n"
    "'ambrel COMMAND --help' says more of each.\n";

int RunVersion(int argc, char** argv, int first) {
    const ambrel_tool::CommandLine line = ambrel_tool::ParseCommandLine(argc, argv, first, {});
    ambrel_tool::LimitPositionals(line, 0);
    std::printf("ambrel %s (Windows)\n", AMBREL_VERSION_TEXT);
    return ambrel_tool::kExitSuccess;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv, int first);
};

const Command kCommands[] = {
    {"outputs", ambrel_tool::RunMonitorOutputs},   {"set", ambrel_tool::RunMonitorSet},
    {"reset", ambrel_tool::RunMonitorReset},       {"run", ambrel_tool::RunSessionRun},
    {"autostart", ambrel_tool::RunLogonAutostart}, {"unlock-range", ambrel_tool::RunUnlockRange},
    {"version", RunVersion},
};

}  // namespace

int main() {
    ambrel_platform::UseUtf8Console();
    // The wide command line, so that a path outside the code page arrives whole.
    std::vector<std::string> words = ambrel_platform::Utf8Arguments();
    if (words.empty()) words.push_back("ambrel");
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(&w[0]);
    args.push_back(nullptr);
    const int count = static_cast<int>(words.size());
    char** argv = args.data();
    if (count < 2) {
        std::fprintf(stderr, "ambrel: missing COMMAND (see 'ambrel --help')\n");
        return ambrel_tool::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return ambrel_tool::kExitSuccess;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (name == c.name) command = &c;
    }
    if (command == nullptr) {
        std::fprintf(stderr, "ambrel: unknown command '%s' (see 'ambrel --help')\n", name.c_str());
        return ambrel_tool::kExitUsage;
    }
    return ambrel_tool::RunCommandEntry(command->name, command->run, count, argv);
}
