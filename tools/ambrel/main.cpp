// ambrel: a command-line host of the library. Like any host it reaches the
// record only through ambrel/ambrel.h and the exports of libambrel.so; for
// what no export offers it links the library's engine and profile reader.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "json_writer.h"
#include "path_report.h"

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
    "  --version                   the versions of the tool, the library and Little CMS\n"
    "\n"
    "'ambrel COMMAND --help' describes each. Exit codes: 0 success, 1 refused or failed,\n"
    "2 usage error (the reason on standard error, one line; with --json also as a JSON\n"
    "document on standard output).\n";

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
};

// A usage error still gives a --json caller a document to parse.
bool AsksForJson(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

void PrintErrorJson(const char* command, const char* kind, const std::string& message) {
    ambrel_tool::JsonWriter out;
    out.BeginObject();
    out.String("command", command);
    ambrel_tool::WriteErrorJson(out, {kind, message});
    out.EndObject();
    std::fputs(out.Text().c_str(), stdout);
}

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
            if (AsksForJson(argc, argv)) PrintErrorJson(command.name, "usage", e.what());
            std::fprintf(stderr, "ambrel %s: %s (see 'ambrel %s --help')\n", command.name, e.what(),
                         command.name);
            return ambrel_tool::kExitUsage;
        } catch (const std::exception& e) {
            if (AsksForJson(argc, argv)) PrintErrorJson(command.name, "failed", e.what());
            std::fprintf(stderr, "ambrel %s: %s\n", command.name, e.what());
            return ambrel_tool::kExitFailed;
        }
    }
    std::fprintf(stderr, "ambrel: unknown command '%s' (see 'ambrel --help')\n", name.c_str());
    return ambrel_tool::kExitUsage;
}
