// ambrel run: every chosen output at the temperature of the moment, by the
// Sun or by the clock, until a signal ends it; --print says where the
// schedule stands without a display.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "route/route_choice.h"
#include "run/schedule_report.h"
#include "run/run_config.h"
#include "run/run_config_file.h"
#include "run/run_loop.h"
#include "run/run_options.h"
#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

const char kHelp[] =
    "usage: ambrel run (--location LAT:LON | --dusk HH:MM-HH:MM --dawn HH:MM-HH:MM) [OPTIONS]\n"
    "       ambrel run ... --print [--json]\n"
    "\n"
    "Keeps every lit output (or each --output NAME) at the colour temperature of\n"
    "the moment, computed from its own calibration as 'ambrel set' computes it,\n"
    "until SIGINT or SIGTERM, which fade back and put back what each CRTC held.\n"
    "SIGUSR1 toggles between the schedule and the outputs' calibration; SIGHUP\n"
    "reads the configuration again. Ramps reset by other programs, outputs\n"
    "plugged in or lit and a suspended machine are set right within 5 s.\n"
    "\n"
    "Schedule, one of:\n"
    "  --location LAT:LON       by the Sun: degrees, north and east positive\n"
    "  --elevations HIGH:LOW    day at or above HIGH, night at or below LOW degrees of\n"
    "                           solar elevation, linear between (default 3:-6)\n"
    "  --dusk HH:MM-HH:MM       by the clock (local time): the evening transition and\n"
    "  --dawn HH:MM-HH:MM       the morning one, linear in time; a window may cross midnight\n"
    "\n"
    "  --temperatures DAY:NIGHT kelvin, 1667 to 25000 (a K suffix allowed), or\n"
    "                           calibration: each output's own, as 'ambrel reset'\n"
    "                           puts it back (default calibration:4500); a kelvin\n"
    "                           by day forces that white on every output\n"
    "  --brightness DAY:NIGHT   a scale of the ramp, 0.1 to 1 (one value for both;\n"
    "                           default 1:1)\n"
    "  --fade SECONDS           the fade at start, stop and toggle, 0 to 60 (default 2;\n"
    "                           0 for none); at most 60 steps a second, none above 50 K\n"
    "  --output NAME            an output to keep (repeatable; default every lit output)\n"
    "  --profile NAME=FILE      the output's display profile (repeatable)\n"
    "  --via ROUTE              randr, colord or auto (default), as 'ambrel set' takes it;\n"
    "                           through colord at most one profile write a second (a fade\n"
    "                           in larger steps, on time), each display's earlier default\n"
    "                           given back at stop\n"
    "  --config FILE            the configuration file (default\n"
    "                           $XDG_CONFIG_HOME/ambrel/ambrel.conf, else\n"
    "                           ~/.config/ambrel/ambrel.conf)\n"
    "  --at INSTANT             start the schedule's clock at an ISO 8601 instant with a\n"
    "                           zone, from 1583 to 9999, e.g. 2026-12-24T23:00:00Z\n"
    "  --speed N                run the schedule's clock N times faster, at most 1000000;\n"
    "                           it stops at the end of 9999 and holds there\n"
    "  --print                  where the schedule stands (time, elevation, period and\n"
    "                           progress, temperature, brightness, the next two changes),\n"
    "                           in local time with its offset; touches no screen\n"
    "  --json                   with --print: as a JSON document; its temperature is\n"
    "                           null where the outputs show their own calibration\n"
    "                           (calibration true), and in a fade to or from it is\n"
    "                           the kelvin end, the calibration's white mixed in by\n"
    "                           calibrationShare (0 to 1); the schedule's\n"
    "                           dayTemperature or nightTemperature is null for a\n"
    "                           calibration end\n"
    "\n"
    "Numbers are decimal (3400, +3400, 0.5, .5, 3.4e3; no hex, nan or inf); blanks\n"
    "around a value or its ':', '-' or '=' are ignored, here and in the file.\n"
    "\n"
    "The configuration file is INI: a [run] section whose keys are the long options\n"
    "(location = 52.52:13.40, temperatures = 6500:3400, dusk = 19:00-20:00);\n"
    "lines starting with '#' or ';' are comments; the command line wins.\n"
    "\n"
    "Exit codes: 0 stopped by a signal or printed, 1 failed (no display, another run\n"
    "on this display, a profile FILE that cannot be read, an X server that sent a\n"
    "malformed reply, or a CRTC whose ramp at start could not be read and so was not\n"
    "put back at stop, named then), 2 usage error or a mistake in the configuration\n"
    "file (FILE:LINE: what is wrong).\n";

// The configuration file's path: --config, else the XDG place.
std::string ConfigPath(const CommandLine& line, bool* named) {
    *named = line.Has("--config");
    if (*named) return line.Value("--config");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/ambrel/ambrel.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/ambrel/ambrel.conf";
    return std::string();
}

// Reads a regular file of at most kMaxConfigFileSize bytes; a FIFO or a
// device is refused rather than waited on. False with the reason.
bool ReadConfigText(const std::string& path, std::string* text, int* error, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = errno;
        *why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        ok = false;
        *why = "not a regular file";
    } else if (ok && static_cast<unsigned long long>(info.st_size) > kMaxConfigFileSize) {
        ok = false;
        *why = "larger than " + std::to_string(kMaxConfigFileSize / 1024) + " KiB";
    }
    char buffer[4096];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
            *why = std::strerror(errno);
        } else if (got == 0) {
            break;
        } else {
            text->append(buffer, static_cast<size_t>(got));
            if (text->size() > kMaxConfigFileSize) {
                ok = false;
                *why = "larger than " + std::to_string(kMaxConfigFileSize / 1024) + " KiB";
            }
        }
    }
    *error = 0;
    ::close(fd);
    return ok;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The options from the command line and the configuration file; a mistake
// in the file throws ConfigFileError, one on the command line UsageError.
RunOptions LoadRunOptions(const CommandLine& line) {
    bool named = false;
    const std::string path = ConfigPath(line, &named);
    RunConfigFile config;
    bool hasConfig = false;
    if (!path.empty()) {
        std::string text, why;
        int error = 0;
        if (ReadConfigText(path, &text, &error, &why)) {
            hasConfig = true;
        } else if (named || error != ENOENT) {
            throw UsageError("configuration file '" + path + "' cannot be read: " + why);
        }
        if (hasConfig) config = ParseRunConfigFile(path, FolderOf(path), text, RunConfigKeys());
    }
    return ResolveRunOptions(line, hasConfig ? &config : nullptr, ParseViaValue);
}

}  // namespace

int RunRun(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, RunOptionSpecs());
    if (line.Has("--help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    RunOptions options;
    try {
        options = LoadRunOptions(line);
    } catch (const ConfigFileError& e) {
        PrintRunConfigError(line.Has("--json"), e.what());
        return kExitUsage;
    }

    if (options.print) {
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        const double now = static_cast<double>(wall.tv_sec) + 1e-9 * static_cast<double>(wall.tv_nsec);
        PrintScheduleReport(options, options.hasStart ? options.startInstant : now);
        return kExitSuccess;
    }
    RunLoopSettings settings;
    settings.options = options;
    settings.utcOffset = SystemUtcOffset;
    // SIGHUP: the same command line, the file as it is now.
    settings.reload = [&line](RunOptions* reloaded, std::string* why) {
        try {
            *reloaded = LoadRunOptions(line);
            return true;
        } catch (const std::exception& e) {
            *why = e.what();
            return false;
        }
    };
    return RunScheduleLoop(settings);
}

}  // namespace ambrel_tool
