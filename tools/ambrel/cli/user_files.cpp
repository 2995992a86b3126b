#include "cli/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ambrel_tool {
namespace {

std::string Absolute(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string UserFolder(const char* variable, const char* underHome) {
    std::string folder = Absolute(variable);
    if (folder.empty()) {
        const std::string home = Absolute("HOME");
        if (home.empty()) return "";
        folder = home + underHome;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

#if defined(_WIN32)
// ambrel.exe writes none of these files (on Linux they are the colord
// route's and run's, in folders only an absolute '/' path names), so there
// the calls keep what the C runtime has of them: no modes, no O_CLOEXEC.
int MakeFolder(const char* path, mode_t) { return ::mkdir(path); }
int MakeTempFile(char* name) { return ::mkstemp(name); }
int FlushToDisk(int fd, mode_t) { return ::_commit(fd); }
#else
int MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int MakeTempFile(char* name) { return ::mkostemp(name, O_CLOEXEC); }
int FlushToDisk(int fd, mode_t mode) { return ::fchmod(fd, mode) != 0 ? -1 : ::fsync(fd); }
#endif

}  // namespace

bool IsAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return true;
#if defined(_WIN32)
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (drive && separator(path[2])) return true;
#endif
    return false;
}

std::string UserDataFolder() { return UserFolder("XDG_DATA_HOME", "/.local/share"); }
std::string UserStateFolder() { return UserFolder("XDG_STATE_HOME", "/.local/state"); }

std::string FileNamePart(const std::string& name) {
    std::string part;
    bool changed = name.empty();
    for (char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && !part.empty());
        part += kept ? c : '_';
        changed = changed || !kept;
    }
    if (!changed) return part;
    // 32-bit FNV-1a of the raw name.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "-%08x", hash);
    return part + suffix;
}

bool MakeFolders(const std::string& folder, std::string* why) {
    if (folder.empty() || folder[0] != '/') {
        *why = "no absolute folder to write to";
        return false;
    }
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (MakeFolder(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = SystemError("cannot create " + part);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *why = folder + " is not a folder";
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& tempFolder,
                         const std::vector<uint8_t>& bytes, std::string* why) {
    // Others may read a profile (colord's own user does).
    return WriteFileAtomically(path, tempFolder, bytes, 0644, why);
}

bool WriteFileAtomically(const std::string& path, const std::string& tempFolder,
                         const std::vector<uint8_t>& bytes, mode_t mode, std::string* why) {
    std::string temp = tempFolder + "/.ambrel-XXXXXX";
    const int fd = MakeTempFile(&temp[0]);
    if (fd < 0) {
        *why = SystemError("cannot create a file in " + tempFolder);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    std::string failure;
    if (done != bytes.size()) failure = SystemError("cannot write " + temp);
    else if (FlushToDisk(fd, mode) != 0) failure = SystemError("cannot flush " + temp);
    if (::close(fd) != 0 && failure.empty()) failure = SystemError("cannot close " + temp);
    if (!failure.empty()) {
        *why = failure;
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *why = SystemError("cannot replace " + path);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool ReadSmallFile(const std::string& path, size_t limit, std::string* text, std::string* why) {
    why->clear();
    // Without waiting: a FIFO in the file's place is refused below, not read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) *why = SystemError("cannot read " + path);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > limit) {
        ::close(fd);
        *why = path + " is not a regular file of at most " + std::to_string(limit) + " bytes";
        return false;
    }
    std::string read(size_t(info.st_size), '\0');
    size_t done = 0;
    while (done < read.size()) {
        const ssize_t n = ::read(fd, &read[done], read.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done != read.size()) {
        *why = "cannot read " + path + " whole";
        return false;
    }
    *text = std::move(read);
    return true;
}

}  // namespace ambrel_tool
