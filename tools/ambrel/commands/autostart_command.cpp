// ambrel autostart on|off: `ambrel run` at login, through the user's systemd
// or an XDG autostart entry.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/user_files.h"
#include "commands/commands.h"

namespace ambrel_tool {
namespace {

const char kAutostartHelp[] =
    "usage: ambrel autostart on|off\n"
    "\n"
    "Starts 'ambrel run' at login, or no longer. With a systemd user manager running\n"
    "('systemctl --user' answers) it enables or disables the user unit ambrel.service,\n"
    "which runs the installed tool with the graphical session; else it writes or\n"
    "removes the autostart entry $XDG_CONFIG_HOME/autostart/ambrel.desktop (default\n"
    "~/.config/autostart), which runs this ambrel by its absolute path. 'off' also\n"
    "removes an entry an earlier 'on' wrote. The schedule comes from\n"
    "~/.config/ambrel/ambrel.conf (see 'ambrel run --help').\n"
    "\n"
    "Exit codes: 0 done (what was done on standard output); 1 neither the user manager\n"
    "nor the autostart entry could be used (the reason on standard error); 2 usage error.\n";

const char kUnit[] = "ambrel.service";
// systemctl answers at once when the manager is there; a hung bus is not waited out.
constexpr int kSystemctlSeconds = 20;

// The first executable 'systemctl' in an absolute folder of PATH; "" when none.
std::string FindSystemctl() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::string();
    const std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // A relative entry would name a program by where the caller stands.
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/systemctl";
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// Runs systemctl with these arguments, no shell, its output discarded; its
// exit status, or -1 when it could not be run, died or took too long.
int RunSystemctl(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const timespec pause{0, 10 * 1000 * 1000};
    for (int waited = 0; waited < kSystemctlSeconds * 100; ++waited) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        ::nanosleep(&pause, nullptr);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

// $XDG_CONFIG_HOME, else ~/.config; a relative or empty variable counts as
// unset, as the XDG rules say. "" when neither gives an absolute folder.
std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
    return std::string();
}

// An argument of Exec= quoted as the Desktop Entry rules ask: in double
// quotes, with '"', '`', '$' and '\' escaped by a backslash, then every
// backslash doubled for the string value, and '%' doubled for the field codes.
// False for a control character, which no Exec= line can carry.
bool QuotedExecArgument(const std::string& text, std::string* quoted) {
    std::string inner;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        if (c == '"' || c == '`' || c == '$' || c == '\\') inner += '\\';
        inner += c;
    }
    std::string value = "\"";
    for (const char c : inner) {
        if (c == '\\') value += "\\\\";
        else if (c == '%') value += "%%";
        else value += c;
    }
    *quoted = value + "\"";
    return true;
}

// This tool's own file, by its absolute path.
bool OwnPath(std::string* path, std::string* why) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || buffer[0] != '/') {
        *why = "the tool's own path cannot be read from /proc/self/exe";
        return false;
    }
    *path = std::string(buffer.data(), static_cast<size_t>(n));
    return true;
}

struct EntryPlace {
    std::string folder;
    std::string file;
};

bool AutostartEntryPlace(EntryPlace* place, std::string* why) {
    const std::string config = UserConfigFolder();
    if (config.empty()) {
        *why = "neither XDG_CONFIG_HOME nor HOME names an absolute folder";
        return false;
    }
    place->folder = config + "/autostart";
    place->file = place->folder + "/ambrel.desktop";
    return true;
}

bool WriteAutostartEntry(const EntryPlace& place, std::string* why) {
    std::string tool;
    if (!OwnPath(&tool, why)) return false;
    std::string exec;
    if (!QuotedExecArgument(tool, &exec)) {
        *why = "the tool's path holds a control character, which an Exec= line cannot carry";
        return false;
    }
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=ambrel\n"
        "Comment=The screens' colour temperature by the time of day\n"
        "Exec=" + exec + " run\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    if (!MakeFolders(place.folder, why)) return false;
    return WriteFileAtomically(place.file, place.folder, std::vector<uint8_t>(text.begin(), text.end()), why);
}

std::string SystemctlWords(const char* verb) {
    return std::string("systemctl --user ") + verb + " " + kUnit;
}

int TurnOn(const std::string& systemctl, bool manager) {
    if (manager) {
        const int status = RunSystemctl(systemctl, {"--user", "enable", kUnit});
        if (status == 0) {
            std::printf("ambrel autostart: enabled %s in the systemd user manager (%s); "
                        "it starts with the graphical session\n", kUnit, SystemctlWords("enable").c_str());
            // An entry from an earlier 'on' would start a second run beside the unit's.
            EntryPlace place;
            std::string why;
            if (AutostartEntryPlace(&place, &why) && ::unlink(place.file.c_str()) == 0) {
                std::printf("ambrel autostart: removed the earlier autostart entry %s\n", place.file.c_str());
            }
            return kExitSuccess;
        }
        // The unit may not be installed where the manager looks (a build run
        // from its folder): the desktop's own autostart still works.
        std::fprintf(stderr, "ambrel autostart: %s failed (%s); writing an autostart entry instead\n",
                     SystemctlWords("enable").c_str(),
                     status < 0 ? "it did not finish" : ("exit " + std::to_string(status)).c_str());
    }
    EntryPlace place;
    std::string why;
    if (!AutostartEntryPlace(&place, &why) || !WriteAutostartEntry(place, &why)) {
        std::fprintf(stderr, "ambrel autostart: cannot start 'ambrel run' at login: %s, and %s\n",
                     manager ? "the systemd user manager did not enable it" : "no systemd user manager answers",
                     why.c_str());
        return kExitFailed;
    }
    std::printf("ambrel autostart: wrote the autostart entry %s%s; the desktop starts 'ambrel run' at login\n",
                place.file.c_str(), manager ? "" : " (no systemd user manager answers)");
    return kExitSuccess;
}

int TurnOff(const std::string& systemctl, bool manager) {
    bool done = false;
    bool failed = false;
    if (manager) {
        const int status = RunSystemctl(systemctl, {"--user", "disable", kUnit});
        if (status == 0) {
            std::printf("ambrel autostart: disabled %s in the systemd user manager (%s)\n", kUnit,
                        SystemctlWords("disable").c_str());
            done = true;
        } else {
            std::fprintf(stderr, "ambrel autostart: %s failed (%s)\n", SystemctlWords("disable").c_str(),
                         status < 0 ? "it did not finish" : ("exit " + std::to_string(status)).c_str());
            failed = true;
        }
    }
    // An entry an earlier 'on' wrote goes too, whichever way that went.
    EntryPlace place;
    std::string why;
    if (!AutostartEntryPlace(&place, &why)) {
        if (!manager) {
            std::fprintf(stderr, "ambrel autostart: no systemd user manager answers, and %s\n", why.c_str());
            return kExitFailed;
        }
    } else if (::unlink(place.file.c_str()) == 0) {
        std::printf("ambrel autostart: removed the autostart entry %s\n", place.file.c_str());
        done = true;
    } else if (errno != ENOENT) {
        std::fprintf(stderr, "ambrel autostart: cannot remove %s: %s\n", place.file.c_str(), std::strerror(errno));
        return kExitFailed;
    }
    if (failed && !done) return kExitFailed;
    if (!done) {
        std::printf("ambrel autostart: already off: no systemd user manager answers, and there is no %s\n",
                    place.file.c_str());
    }
    return kExitSuccess;
}

}  // namespace

int RunAutostart(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {});
    if (line.Has("--help")) {
        std::fputs(kAutostartHelp, stdout);
        return kExitSuccess;
    }
    if (line.positionals.empty()) throw UsageError("missing on or off");
    LimitPositionals(line, 1);
    const std::string& word = line.positionals[0];
    if (word != "on" && word != "off") throw UsageError("'" + word + "' is neither on nor off");

    const std::string systemctl = FindSystemctl();
    // show-environment answers only when the user manager runs; unlike
    // is-system-running it does not fail on a degraded one.
    const bool manager = !systemctl.empty() && RunSystemctl(systemctl, {"--user", "show-environment"}) == 0;
    std::fflush(stdout);
    return word == "on" ? TurnOn(systemctl, manager) : TurnOff(systemctl, manager);
}

}  // namespace ambrel_tool
