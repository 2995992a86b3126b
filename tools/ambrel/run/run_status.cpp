#include "run/run_status.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "cli/user_files.h"
#include "run/run_lock.h"

namespace ambrel_tool {
namespace {

// A published record is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMostBytes = 64 * 1024;

// The runtime folder of ours, created when missing (0700, ours, no link).
bool StatusFolder(std::string* folder, std::string* why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        *folder = std::string(runtime) + "/ambrel";
    } else {
        *folder = "/tmp/ambrel-" + std::to_string(::geteuid());
    }
    if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
        *why = "the folder " + *folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        *why = "the folder " + *folder + " is not a private folder of this user's";
        return false;
    }
    return true;
}

// Names are the X server's to choose: every byte outside printable ASCII,
// the blank and '%' written as %XX, so one line holds one value.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescaped(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const std::string hex = text.substr(i + 1, 2);
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() != 2 || end != hex.c_str() + 2) return false;
        out->push_back(static_cast<char>(value));
        i += 2;
    }
    return true;
}

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool ReadNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(*value);
}

}  // namespace

std::string RunStatusPath(const std::string& display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/' ? std::string(runtime) + "/ambrel"
                                                                       : "/tmp/ambrel-" + std::to_string(::geteuid());
    return folder + "/run-" + DisplayLockName(display) + ".status";
}

std::string RunStatusText(const RunStatusRecord& r) {
    std::string text = "ambrel-run-status 1\n";
    text += "pid " + std::to_string(r.pid) + "\n";
    text += "display " + Escaped(r.display) + "\n";
    for (const RunStatusOutput& o : r.outputs) text += "output " + Escaped(o.name) + " " + Escaped(o.route) + "\n";
    text += std::string("calibration ") + (r.calibration ? "1" : "0") + "\n";
    text += "period " + Escaped(r.period) + "\n";
    text += "progress " + Number(r.progress) + "\n";
    text += "temperature " + Number(r.temperature) + "\n";
    text += "brightness " + Number(r.brightness) + "\n";
    for (const RunStatusChange& c : r.next) text += "next " + Escaped(c.period) + " " + Escaped(c.time) + "\n";
    text += "end\n";
    return text;
}

bool ParseRunStatusText(const std::string& text, RunStatusRecord* record, std::string* why) {
    RunStatusRecord r;
    std::istringstream lines(text);
    std::string line;
    bool header = false, ended = false, hasPid = false, hasDisplay = false, hasPeriod = false;
    int numbers = 0;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto bad = [&](const char* what) {
            *why = std::string("line ") + std::to_string(number) + " of the run's status " + what;
            return false;
        };
        if (ended) return bad("follows its end");
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w;) words.push_back(w);
        if (words.empty()) return bad("is empty");
        const std::string& key = words[0];
        if (!header) {
            if (line != "ambrel-run-status 1") return bad("is not the status's first line");
            header = true;
            continue;
        }
        if (key == "end" && words.size() == 1) {
            ended = true;
        } else if (key == "pid" && words.size() == 2) {
            char* end = nullptr;
            r.pid = std::strtol(words[1].c_str(), &end, 10);
            if (*end != '\0' || r.pid <= 0) return bad("holds no process id");
            hasPid = true;
        } else if (key == "display" && words.size() == 2) {
            if (!Unescaped(words[1], &r.display)) return bad("holds a broken name");
            hasDisplay = true;
        } else if (key == "output" && words.size() == 3) {
            RunStatusOutput o;
            if (!Unescaped(words[1], &o.name) || !Unescaped(words[2], &o.route)) return bad("holds a broken name");
            r.outputs.push_back(o);
        } else if (key == "calibration" && words.size() == 2 && (words[1] == "0" || words[1] == "1")) {
            r.calibration = words[1] == "1";
        } else if (key == "period" && words.size() == 2) {
            if (!Unescaped(words[1], &r.period)) return bad("holds a broken name");
            hasPeriod = true;
        } else if ((key == "progress" || key == "temperature" || key == "brightness") && words.size() == 2) {
            double* into = key == "progress" ? &r.progress : key == "temperature" ? &r.temperature : &r.brightness;
            if (!ReadNumber(words[1], into)) return bad("holds no number");
            ++numbers;
        } else if (key == "next" && words.size() == 3) {
            RunStatusChange c;
            if (!Unescaped(words[1], &c.period) || !Unescaped(words[2], &c.time)) return bad("holds a broken name");
            r.next.push_back(c);
        } else {
            return bad("is not understood");
        }
    }
    // A file cut short (a full disk) has no end line.
    if (!ended || !hasPid || !hasDisplay || !hasPeriod || numbers != 3) {
        *why = "the run's status is incomplete";
        return false;
    }
    *record = r;
    return true;
}

bool WriteRunStatus(const RunStatusRecord& record, std::string* why) {
    std::string folder;
    if (!StatusFolder(&folder, why)) return false;
    const std::string path = RunStatusPath(record.display);
    const std::string text = RunStatusText(record);
    std::string failure;
    if (WriteFileAtomically(path, folder, std::vector<uint8_t>(text.begin(), text.end()), 0600, &failure)) {
        return true;
    }
    *why = "the run's status cannot be written to " + path + ": " + failure;
    return false;
}

bool ParseRunStatusFile(const std::string& path, RunStatusRecord* record, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *why = "the run's status " + path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        static_cast<size_t>(info.st_size) > kMostBytes) {
        ::close(fd);
        *why = "the run's status " + path + " is not a small file of this user's";
        return false;
    }
    std::string text(kMostBytes, '\0');
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &text[got], text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (got == text.size()) break;
    }
    ::close(fd);
    text.resize(got);
    if (!ParseRunStatusText(text, record, why)) {
        *why += " (" + path + ")";
        return false;
    }
    return true;
}

bool ReadRunStatus(const std::string& path, long holder, RunStatusRecord* record, std::string* why) {
    RunStatusRecord r;
    if (!ParseRunStatusFile(path, &r, why)) return false;
    if (holder <= 0 || r.pid != holder) {
        *why = "the run's status " + path + " is of process " + std::to_string(r.pid) + ", not of the running " +
               (holder > 0 ? "process " + std::to_string(holder) : std::string("run"));
        return false;
    }
    if (::kill(static_cast<pid_t>(r.pid), 0) != 0 && errno == ESRCH) {
        *why = "the run's status " + path + " is of process " + std::to_string(r.pid) + ", which has ended";
        return false;
    }
    *record = r;
    return true;
}

void RemoveRunStatus(const std::string& display) { ::unlink(RunStatusPath(display).c_str()); }

}  // namespace ambrel_tool
