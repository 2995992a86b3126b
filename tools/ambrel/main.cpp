// ambrel: a command-line host of the library. Like any host it includes only
// ambrel/ambrel.h, links libambrel.so and reads the record by its fields;
// check-profile alone reaches the profile reader, which no export offers.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "command_line.h"
#include "commands.h"

namespace {

const char kUsage[] =
    "usage: ambrel COMMAND [ARGUMENTS] [--json] [--help]\n"
    "\n"
    "  show [PATH]                 the panel's characterisation, temperature and gains\n"
    "  ramp [PATH] (--strength S | --boost-warm | --boost-neutral | --preset MODE)\n"
    "                              a computed ramp as a table, CSV, JSON or a plot\n"
    "  preset MODE [PATH]          apply a reading preset (Ambrel_Setting)\n"
    "  reset                       put the identity ramp back (Ambrel_ResetAll)\n"
    "  check-profile FILE          what the library's reader makes of a profile\n"
    "\n"
    "'ambrel COMMAND --help' describes each. Exit codes: 0 success, 1 refused or failed,\n"
    "2 usage error (the reason on standard error, one line).\n";

struct Command {
    const char* name;
    int (*run)(int argc, char** argv, int first);
};

const Command kCommands[] = {
    {"show", ambrel_tool::RunShow},
    {"ramp", ambrel_tool::RunRamp},
    {"preset", ambrel_tool::RunPreset},
    {"reset", ambrel_tool::RunReset},
    {"check-profile", ambrel_tool::RunCheckProfile},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("ambrel: missing COMMAND (see 'ambrel --help')\n", stderr);
        return ambrel_tool::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return ambrel_tool::kExitSuccess;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        try {
            return command.run(argc, argv, 2);
        } catch (const ambrel_tool::UsageError& e) {
            std::fprintf(stderr, "ambrel %s: %s (see 'ambrel %s --help')\n", command.name, e.what(),
                         command.name);
            return ambrel_tool::kExitUsage;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ambrel %s: %s\n", command.name, e.what());
            return ambrel_tool::kExitFailed;
        }
    }
    std::fprintf(stderr, "ambrel: unknown command '%s' (see 'ambrel --help')\n", name.c_str());
    return ambrel_tool::kExitUsage;
}
