// ambrel.exe run: the schedule, the configuration (%APPDATA%\ambrel\ambrel.conf),
// the fades and --print as on Linux, on the desktop's monitors.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "commands/windows/command_report.h"
#include "commands/windows/session_run_loop.h"
#include "commands/windows/windows_commands.h"
#include "platform/win32/monitor_profiles.h"
#include "platform/win32/program_paths.h"
#include "platform/win32/session_window.h"
#include "run/run_config.h"
#include "run/run_config_file.h"
#include "run/run_options.h"
#include "run/schedule_report.h"

namespace ambrel_tool {
namespace {

const char kHelp[] =
    "usage: ambrel run (--location LAT:LON | --dusk HH:MM-HH:MM --dawn HH:MM-HH:MM) [OPTIONS]\n"
    "       ambrel run ... --print [--json]\n"
    "\n"
    "Keeps every monitor (or each --output NAME) at the colour temperature of the moment,\n"
    "computed from its own calibration as 'ambrel set' computes it, until stopped (Ctrl-C,\n"
    "the tray icon's Quit, or the end of the session), which fades back and puts back what\n"
    "each monitor showed. Ramps reset by a display change, a resume, the session's unlock\n"
    "or the display coming on are set again, read back, for up to 10 s while drivers\n"
    "settle. One run a session. The tray icon pauses for an hour or until morning, resumes,\n"
    "and reads the configuration again; the hotkey toggles between the schedule and the\n"
    "calibration. ambrelw.exe runs the same without a console window (the logon start of\n"
    "'ambrel autostart on').\n"
    "\n"
    "The schedule and its options are the Linux tool's: --location, --elevations, --dusk,\n"
    "--dawn, --temperatures, --brightness, --fade, --output, --profile, --at, --speed,\n"
    "--print, --json (see the README). Besides:\n"
    "  --config FILE     the configuration file (default %APPDATA%\\ambrel\\ambrel.conf)\n"
    "  --hotkey KEYS     the toggle's hotkey, e.g. ctrl+alt+n (hotkey = in the file); one\n"
    "                    another program holds is said and left\n"
    "  --poll SECONDS    read each monitor's ramp back this often and set it again when\n"
    "                    another program changed it (default: after the events only)\n"
    "\n"
    "Exit codes: 0 stopped or printed; 1 failed (another run in this session, no monitor, a\n"
    "profile FILE that cannot be read, a monitor whose ramp at start cannot be read, or one\n"
    "not put back); 2 usage error or a mistake in the configuration file (FILE:LINE).\n";

std::vector<OptionSpec> SessionRunSpecs() {
    std::vector<OptionSpec> specs = RunOptionSpecs();
    specs.push_back({"--hotkey", true});
    specs.push_back({"--poll", true});
    return specs;
}

std::vector<ConfigKey> SessionConfigKeys() {
    std::vector<ConfigKey> keys = RunConfigKeys();
    keys.push_back({"hotkey", false});
    keys.push_back({"poll", false});
    return keys;
}

// On Windows every monitor takes the GDI route: --via is gdi or auto.
ViaChoice ParseGdiVia(const std::string& text) {
    if (text == "auto" || text == "gdi") return ViaChoice::kAuto;
    throw UsageError("--via takes gdi or auto on Windows, not '" + text + "'");
}

std::string ConfigPath(const CommandLine& line, bool* named) {
    *named = line.Has("--config");
    if (*named) return line.Value("--config");
    const std::string appData = ambrel_platform::RoamingAppDataFolder();
    return appData.empty() ? std::string() : appData + "\\ambrel\\ambrel.conf";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

SessionRunOptions LoadOptions(const CommandLine& line) {
    bool named = false;
    const std::string path = ConfigPath(line, &named);
    RunConfigFile config;
    bool hasConfig = false;
    std::string hotkeyText, pollText, hotkeyWhere, pollWhere;
    if (!path.empty()) {
        std::vector<uint8_t> bytes;
        std::string why;
        bool missing = false;
        if (ambrel_platform::ReadFileBytes(path, kMaxConfigFileSize, &bytes, &why, &missing)) {
            hasConfig = true;
        } else if (named || !missing) {
            throw UsageError("configuration file '" + path + "' cannot be read: " + why);
        }
        if (hasConfig) {
            config = ParseRunConfigFile(path, FolderOf(path), std::string(bytes.begin(), bytes.end()),
                                        SessionConfigKeys());
            for (const ConfigEntry& e : config.entries) {
                const std::string where = path + ":" + std::to_string(e.line);
                if (e.key == "hotkey") hotkeyText = e.value, hotkeyWhere = where;
                if (e.key == "poll") pollText = e.value, pollWhere = where;
            }
        }
    }
    SessionRunOptions options;
    options.run = ResolveRunOptions(line, hasConfig ? &config : nullptr, ParseGdiVia);
    if (line.Has("--hotkey")) hotkeyText = line.Value("--hotkey"), hotkeyWhere.clear();
    if (line.Has("--poll")) pollText = line.Value("--poll"), pollWhere.clear();
    // A mistake in the file is said with its line, one on the command line as a usage error.
    const auto checked = [](const std::string& where, const auto& parse) {
        try {
            return parse();
        } catch (const UsageError& e) {
            if (where.empty()) throw;
            throw ConfigFileError(where + ": " + e.what());
        }
    };
    if (!hotkeyText.empty()) {
        options.hasHotkey = true;
        options.hotkey = checked(hotkeyWhere, [&hotkeyText]() { return ParseHotkey(hotkeyText); });
    }
    if (!pollText.empty()) {
        options.pollSeconds = checked(pollWhere, [&pollText]() {
            const double seconds = ParseNumber(pollText, "--poll");
            if (seconds < 0.5 || seconds > 3600.0) throw UsageError("--poll takes 0.5 to 3600 seconds");
            return seconds;
        });
    }
    return options;
}

}  // namespace

int RunSessionRun(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, SessionRunSpecs());
    if (line.Has("--help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    SessionRunOptions options;
    try {
        options = LoadOptions(line);
    } catch (const ConfigFileError& e) {
        PrintRunConfigError(line.Has("--json"), e.what());
        return kExitUsage;
    }
    if (options.run.print) {
        PrintScheduleReport(options.run,
                            options.run.hasStart ? options.run.startInstant : ambrel_platform::WallSeconds());
        return kExitSuccess;
    }
    SessionRunSettings settings;
    settings.options = options;
    settings.reload = [&line](SessionRunOptions* reloaded, std::string* why) {
        try {
            *reloaded = LoadOptions(line);
            return true;
        } catch (const std::exception& e) {
            *why = e.what();
            return false;
        }
    };
    return RunSessionLoop(settings);
}

}  // namespace ambrel_tool
