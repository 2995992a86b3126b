#include "platform/posix/sysfs_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ambrel_platform {

bool ReadSysfsBytes(const std::string& path, std::vector<uint8_t>* bytes, size_t maxBytes) {
    bytes->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t chunk[4096];
    bool ok = true;
    while (bytes->size() < maxBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        const size_t take = std::min(size_t(n), maxBytes - bytes->size());
        bytes->insert(bytes->end(), chunk, chunk + take);
    }
    ::close(fd);
    return ok;
}

bool ReadSysfsLine(const std::string& path, std::string* text) {
    std::vector<uint8_t> bytes;
    if (!ReadSysfsBytes(path, &bytes, 4096)) return false;
    text->assign(bytes.begin(), bytes.end());
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    return true;
}

std::vector<std::string> ListSysfsFolder(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

}  // namespace ambrel_platform
