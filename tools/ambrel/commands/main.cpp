// ambrel: a command-line host of the library. Like any host it reaches the
// record only through ambrel/ambrel.h and the exports of libambrel.so; for
// what no export offers it links the library's engine and profile reader.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_json.h"
#include "cli/json_writer.h"
#include "commands/commands.h"
#include "report/path_report.h"

namespace {

const char kUsage[] =
    "usage: ambrel COMMAND [ARGUMENTS] [--json] [--help]\n"
    "\n"
    "  show [PATH]                 the panel's characterisation, temperature and gains\n"
    "  ramp [PATH] (--strength S | --boost-warm | --boost-neutral | --preset MODE)\n"
    "                              a computed ramp as a table, CSV, JSON or a plot\n"
    "  outputs                     the X screen's lit outputs and what characterises each\n"
    "  set KELVIN [--output NAME]... [--profile NAME=FILE]... [--brightness B]\n"
    "                              a colour temperature on each output, over its calibration\n"
    "  reset [--output NAME]...    put each output's own calibration back\n"
    "  preset MODE [PATH]          apply a reading preset (Ambrel_Setting)\n"
    "  check-profile FILE          what the library's reader makes of a profile\n"
    "  run (--location LAT:LON | --dusk HH:MM-HH:MM --dawn HH:MM-HH:MM)\n"
    "                              keep the screens at the temperature of the time of day\n"
    "  status                      what the display's running 'ambrel run' shows now\n"
    "  toggle                      the running run's calibration, or its schedule again\n"
    "  autostart on|off            start 'ambrel run' at login, or no longer\n"
    "  --version                   the versions of the tool, the library and Little CMS\n"
    "\n"
    "'ambrel COMMAND --help' or 'ambrel help COMMAND' describes each. --json may also come\n"
    "before COMMAND. Exit codes: 0 success, 1 refused or failed, 2 usage error (the reason\n"
    "on standard error, one line; with --json also as a JSON document on standard output).\n";

struct Command {
    const char* name;
    int (*run)(int argc, char** argv, int first);
};

const Command kCommands[] = {
    {"show", ambrel_tool::RunShow},
    {"ramp", ambrel_tool::RunRamp},
    {"preset", ambrel_tool::RunPreset},
    {"reset", ambrel_tool::RunReset},
    {"outputs", ambrel_tool::RunOutputs},
    {"set", ambrel_tool::RunSet},
    {"check-profile", ambrel_tool::RunCheckProfile},
    {"--version", ambrel_tool::RunVersion},
    {"run", ambrel_tool::RunRun},
    {"status", ambrel_tool::RunStatus},
    {"toggle", ambrel_tool::RunToggle},
    {"autostart", ambrel_tool::RunAutostart},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

// A mistake before any command is known: one line, and a document for --json.
int UsageWithoutCommand(bool json, const std::string& message) {
    if (json) ambrel_tool::PrintErrorDocument("", "usage", message);
    std::fprintf(stderr, "ambrel: %s (see 'ambrel --help')\n", message.c_str());
    return ambrel_tool::kExitUsage;
}

// The signals run's loop reads from its descriptor.
sigset_t RunSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    for (const int s : {SIGINT, SIGTERM, SIGUSR1, SIGHUP}) sigaddset(&mask, s);
    return mask;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked before anything else, so that a signal at any moment of run's
    // start waits for its loop (which stops with the screen as it was)
    // instead of ending the process half-way through taking the screen.
    const sigset_t runSignals = RunSignals();
    sigprocmask(SIG_BLOCK, &runSignals, nullptr);
    // "ambrel --json COMMAND ..." is "ambrel COMMAND --json ...".
    std::vector<char*> args(argv, argv + argc);
    bool jsonFirst = false;
    while (args.size() > 1 && std::strcmp(args[1], "--json") == 0) {
        jsonFirst = true;
        args.erase(args.begin() + 1);
    }
    static char kJson[] = "--json";
    if (jsonFirst && args.size() > 1) args.insert(args.begin() + 2, kJson);
    if (args.size() < 2) return UsageWithoutCommand(jsonFirst, "missing COMMAND");
    const int count = static_cast<int>(args.size());
    char** arguments = args.data();
    const std::string name = args[1];
    if (name == "--help" || name == "-h" || (name == "help" && count == 2)) {
        std::fputs(kUsage, stdout);
        return ambrel_tool::kExitSuccess;
    }
    // "ambrel help COMMAND" is "ambrel COMMAND --help".
    if (name == "help") {
        const Command* command = FindCommand(args[2]);
        if (command == nullptr || count > 3) {
            return UsageWithoutCommand(false, count > 3 ? "help takes one COMMAND"
                                                        : "no command '" + std::string(args[2]) +
                                                              "' to describe");
        }
        static char kHelp[] = "--help";
        char* helpArgs[] = {args[0], args[2], kHelp, nullptr};
        return command->run(3, helpArgs, 2);
    }
    // Every other command ends on Ctrl-C as any program does; until here
    // nothing has waited on anything.
    if (name != "run") sigprocmask(SIG_UNBLOCK, &runSignals, nullptr);
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        return UsageWithoutCommand(ambrel_tool::AsksForJson(count, arguments) || jsonFirst,
                                   "unknown command '" + name + "'");
    }
    return ambrel_tool::RunCommandEntry(command->name, command->run, count, arguments);
}
