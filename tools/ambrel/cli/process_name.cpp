#include "cli/process_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>

namespace ambrel_tool {

std::string ProcessName(long pid) {
    if (pid <= 0) return std::string();
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::string();
    char text[64];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    std::string name = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    for (char& c : name) {
        if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    }
    return name;
}

}  // namespace ambrel_tool
