// ambrel status and ambrel toggle: the display's running `ambrel run`,
// found through its screen's selection (or this environment's lock file),
// asked what it shows or told to toggle. Never found by a process's name:
// another program may well be called ambrel.
#include <signal.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "commands/commands.h"
#include "run/run_lock.h"
#include "run/run_status.h"

namespace ambrel_tool {
namespace {

const char kStatusHelp[] =
    "usage: ambrel status [--json]\n"
    "\n"
    "What the running 'ambrel run' of this display (WAYLAND_DISPLAY, else DISPLAY)\n"
    "shows now: its process, the display, each output and the route its ramp takes, the period\n"
    "(day, dusk, night or dawn), how far through it, the temperature in kelvin, the\n"
    "brightness and the next changes, as 'ambrel run --print --json' names them.\n"
    "The run is the one that holds the display's selection (or this environment's\n"
    "lock), whatever its environment.\n"
    "\n"
    "  --json   as a JSON document\n"
    "\n"
    "Exit codes: 0 shown, 1 no run is running on the display (one line) or it\n"
    "publishes nothing readable, 2 usage error.\n";

const char kToggleHelp[] =
    "usage: ambrel toggle [--json]\n"
    "\n"
    "Tells the running 'ambrel run' of this display (WAYLAND_DISPLAY, else DISPLAY)\n"
    "to switch, as SIGUSR1 does: from the schedule to the outputs' own calibration, or from the\n"
    "calibration back to the schedule. The run is found as 'ambrel status' finds it.\n"
    "\n"
    "  --json   as a JSON document\n"
    "\n"
    "Exit codes: 0 sent, 1 no run is running on the display (one line) or it could\n"
    "not be told, 2 usage error.\n";

RunningRun FindRun() {
    RunningRun run;
    std::string why;
    if (!FindRunningRun(&run, &why)) throw std::runtime_error(TerminalText(why));
    return run;
}

// Whether the process blocks or catches SIGUSR1, as a run does: the pid
// comes from a window any X client may have made, and SIGUSR1 ends a
// process that takes no care of it.
bool TakesSigusr1(long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool takes = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) != 0 && line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
        takes = takes || ((mask >> (SIGUSR1 - 1)) & 1) != 0;
    }
    return takes;
}

// What percentage of a period has gone, for the text.
std::string Percent(double progress) { return std::to_string(std::lround(progress * 100.0)) + "%"; }

}  // namespace

int RunStatus(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}});
    if (line.Has("--help")) {
        std::fputs(kStatusHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const RunningRun run = FindRun();
    RunStatusRecord r;
    std::string why;
    if (!ReadRunStatus(run.statusPath, run.pid, &r, &why)) {
        throw std::runtime_error(TerminalText("process " + std::to_string(run.pid) + " runs on " +
                                              run.DisplayText() + " (it holds " + run.heldBy +
                                              ") but what it shows cannot be had: " + why));
    }
    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "status");
        out.Integer("pid", r.pid);
        out.String("display", run.display);
        out.BeginArray("outputs");
        for (const RunStatusOutput& o : r.outputs) {
            out.BeginObject();
            out.String("name", o.name);
            out.String("route", o.route);
            out.EndObject();
        }
        out.EndArray();
        out.Bool("calibration", r.calibration);
        out.String("period", r.period);
        out.Number("progress", r.progress);
        out.Number("temperature", r.temperature);
        out.Number("brightness", r.brightness);
        out.BeginArray("next");
        for (const RunStatusChange& c : r.next) {
            out.BeginObject();
            out.String("period", c.period);
            out.String("time", c.time);
            out.EndObject();
        }
        out.EndArray();
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintLine(stdout, "run: process " + std::to_string(r.pid) + " on " + run.DisplayText());
    for (const RunStatusOutput& o : r.outputs) PrintLine(stdout, "output: " + o.name + ", route " + o.route);
    PrintLine(stdout, "period: " + r.period + ", " + Percent(r.progress) + " through");
    PrintLine(stdout, "temperature: " + std::to_string(std::lround(r.temperature)) + " K" +
                          (r.calibration ? " (the outputs' calibration, toggled)" : ""));
    PrintLine(stdout, Formatted("brightness: %.3g", r.brightness));
    for (const RunStatusChange& c : r.next) PrintLine(stdout, "next: " + c.period + " at " + c.time);
    return kExitSuccess;
}

int RunToggle(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}});
    if (line.Has("--help")) {
        std::fputs(kToggleHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const RunningRun run = FindRun();
    if (!TakesSigusr1(run.pid)) {
        throw std::runtime_error("process " + std::to_string(run.pid) + ", named by " + run.heldBy +
                                 ", is no run that takes SIGUSR1: nothing sent");
    }
    if (::kill(static_cast<pid_t>(run.pid), SIGUSR1) != 0) {
        throw std::runtime_error("process " + std::to_string(run.pid) + " (which holds " + run.heldBy +
                                 ") cannot be told to toggle: " + std::strerror(errno));
    }
    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "toggle");
        out.Integer("pid", run.pid);
        out.String("display", run.display);
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintLine(stdout, "toggled the run of process " + std::to_string(run.pid) + " on " + run.DisplayText());
    return kExitSuccess;
}

}  // namespace ambrel_tool
