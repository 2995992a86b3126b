#include "run/held_ramps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "cli/user_files.h"
#include "run/run_lock.h"

namespace ambrel_tool {
namespace {

constexpr const char* kHeader = "ambrel-run-held 1";
// X gamma sizes are 16-bit; no CRTC has more entries than this.
constexpr long kMostEntries = 65535;
// A screen has a handful of outputs; a file claiming more is not ours.
constexpr size_t kMostOutputs = 64;
constexpr size_t kMostBytes = 8u << 20;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

bool Unhex(const std::string& text, std::string* bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = text[j];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        bytes->push_back(static_cast<char>(value));
    }
    return true;
}

// A whole number in [low, high] and nothing else.
bool WholeNumber(const std::string& word, long low, long high, long* value) {
    if (word.empty() || word.size() > 12) return false;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
    }
    *value = std::strtol(word.c_str(), nullptr, 10);
    return *value >= low && *value <= high;
}

}  // namespace

std::string HeldRampsPath(const std::string& display) {
    std::string path = RunLockPath(display);
    path.replace(path.size() - std::strlen(".lock"), std::strlen(".lock"), ".held");
    return path;
}

std::string HeldRampsText(const HeldRampsFile& file) {
    std::string text = std::string(kHeader) + "\npid " + std::to_string(file.pid) + "\n";
    for (const auto& entry : file.held) {
        const ambrel_platform::CrtcGammaPlanes& planes = entry.second;
        text += "output " + Hex(entry.first) + " " + std::to_string(planes.size()) + "\n";
        for (int c = 0; c < 3; ++c) {
            std::string line;
            for (const uint16_t v : planes.plane[c]) line += (line.empty() ? "" : " ") + std::to_string(v);
            text += line + "\n";
        }
    }
    return text;
}

bool ParseHeldRampsText(const std::string& text, HeldRampsFile* file, std::string* why) {
    *file = HeldRampsFile();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        *why = "not a state of ambrel run's (its first line)";
        return false;
    }
    std::string word;
    long pid = 0;
    if (!std::getline(in, line) || line.compare(0, 4, "pid ") != 0 || !WholeNumber(line.substr(4), 1, 1L << 30, &pid)) {
        *why = "its pid line is malformed";
        return false;
    }
    HeldRampsFile read;
    read.pid = pid;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string tag, hexName, sizeWord, extra;
        head >> tag >> hexName >> sizeWord;
        long size = 0;
        std::string name;
        if (tag != "output" || (head >> extra) || !Unhex(hexName, &name) ||
            !WholeNumber(sizeWord, 1, kMostEntries, &size) || read.held.count(name) != 0 ||
            read.held.size() >= kMostOutputs) {
            *why = "an output line is malformed";
            return false;
        }
        ambrel_platform::CrtcGammaPlanes planes;
        for (int c = 0; c < 3; ++c) {
            if (!std::getline(in, line)) {
                *why = "the ramp of an output is cut short";
                return false;
            }
            std::istringstream values(line);
            while (values >> word) {
                long value = 0;
                if (!WholeNumber(word, 0, 65535, &value) || planes.plane[c].size() >= static_cast<size_t>(size)) {
                    *why = "the ramp of an output is malformed";
                    return false;
                }
                planes.plane[c].push_back(static_cast<uint16_t>(value));
            }
            if (planes.plane[c].size() != static_cast<size_t>(size)) {
                *why = "the ramp of an output has another size than its line says";
                return false;
            }
        }
        read.held[name] = planes;
    }
    *file = read;
    return true;
}

bool WriteHeldRamps(const std::string& display, const HeldRampsFile& file, std::string* why) {
    const std::string path = HeldRampsPath(display);
    const size_t slash = path.rfind('/');
    const std::string text = HeldRampsText(file);
    std::string failure;
    if (WriteFileAtomically(path, slash == std::string::npos ? "." : path.substr(0, slash),
                            std::vector<uint8_t>(text.begin(), text.end()), 0600, &failure)) {
        return true;
    }
    *why = "the state file " + path + " cannot be written: " + failure;
    return false;
}

bool ReadLeftHeldRamps(const std::string& display, HeldRampsFile* file, std::string* why) {
    *file = HeldRampsFile();
    why->clear();
    const std::string path = HeldRampsPath(display);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        static_cast<size_t>(info.st_size) > kMostBytes) {
        ::close(fd);
        *why = "the state file " + path + " is not one of this user's";
        return false;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, &text[done], text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(done);
    HeldRampsFile read;
    std::string reason;
    if (!ParseHeldRampsText(text, &read, &reason)) {
        *why = "the state file " + path + " is not used: " + reason;
        return false;
    }
    // A writer still alive is another run's, not a crashed one; our own pid
    // is a crashed run's whose number we were given (we have written nothing yet).
    const bool ours = read.pid == static_cast<long>(::getpid());
    if (!ours && (::kill(static_cast<pid_t>(read.pid), 0) == 0 || errno == EPERM)) return false;
    *file = read;
    return true;
}

void RemoveHeldRamps(const std::string& display) { ::unlink(HeldRampsPath(display).c_str()); }

}  // namespace ambrel_tool
