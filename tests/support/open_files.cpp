#include "support/open_files.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace ambrel_test {

std::vector<std::string> OpenFiles() {
    std::vector<std::string> files;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return files;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) files.emplace_back(target, size_t(n));
    }
    closedir(fds);
    return files;
}

int OpenDescriptorsOn(const std::string& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return 0;
    int count = 0;
    for (const std::string& file : OpenFiles()) {
        if (file == real) ++count;
    }
    return count;
}

}  // namespace ambrel_test
