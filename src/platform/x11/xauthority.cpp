#include "platform/x11/xauthority.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <new>

namespace ambrel_platform {
namespace {

constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

std::string AuthorityFileName() {
    const char* named = std::getenv("XAUTHORITY");
    if (named != nullptr && *named != '\0') return named;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::string();
    return std::string(home) + "/.Xauthority";
}

// Entries are big-endian: a 16-bit family, then four counted strings. Read
// one at a time, as libXau reads them, so a file of any size is read whole.
class EntryReader {
public:
    explicit EntryReader(std::istream& in) : in_(in) {}
    bool Number(uint16_t* value) {
        unsigned char two[2];
        if (!in_.read(reinterpret_cast<char*>(two), 2)) return false;
        *value = static_cast<uint16_t>((two[0] << 8) | two[1]);
        return true;
    }
    bool Counted(std::string* value) {
        uint16_t length = 0;
        if (!Number(&length)) return false;
        value->resize(length);
        return length == 0 || static_cast<bool>(in_.read(&(*value)[0], length));
    }

private:
    std::istream& in_;
};

}  // namespace

bool FindXAuthCookie(uint16_t family, const std::string& address, int display,
                     XAuthCookie* cookie) {
    try {
        const std::string path = AuthorityFileName();
        if (path.empty()) return false;
        // A regular file ends; a device or a pipe named here might not.
        struct stat status;
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        const std::string number = std::to_string(display);
        EntryReader reader(in);
        uint16_t entryFamily = 0;
        std::string entryAddress, entryNumber, name, data;
        // Matched as libXau matches: a wild entry fits every address, an
        // entry without a number every display.
        while (reader.Number(&entryFamily) && reader.Counted(&entryAddress) &&
               reader.Counted(&entryNumber) && reader.Counted(&name) && reader.Counted(&data)) {
            const bool addressFits = entryFamily == kXAuthFamilyWild ||
                                     (entryFamily == family && entryAddress == address);
            const bool numberFits = entryNumber.empty() || entryNumber == number;
            if (addressFits && numberFits && name == kCookieName) {
                cookie->name = name;
                cookie->data = data;
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace ambrel_platform
