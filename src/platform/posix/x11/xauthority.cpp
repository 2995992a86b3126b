#include "platform/posix/x11/xauthority.h"

#include <cstdlib>
#include <fstream>
#include <new>

namespace ambrel_platform {
namespace {

// Authority files hold a few entries each; anything larger is not one.
constexpr std::streamsize kMaxFileBytes = 1 << 20;
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

std::string AuthorityFileName() {
    const char* named = std::getenv("XAUTHORITY");
    if (named != nullptr && *named != '\0') return named;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::string();
    return std::string(home) + "/.Xauthority";
}

// Entries are big-endian: a 16-bit family, then four counted strings.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Number(uint16_t* value) {
        if (bytes_.size() - at_ < 2) return false;
        *value = static_cast<uint16_t>((static_cast<uint8_t>(bytes_[at_]) << 8) |
                                       static_cast<uint8_t>(bytes_[at_ + 1]));
        at_ += 2;
        return true;
    }
    bool Counted(std::string* value) {
        uint16_t length = 0;
        if (!Number(&length) || bytes_.size() - at_ < length) return false;
        value->assign(bytes_, at_, length);
        at_ += length;
        return true;
    }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

}  // namespace

bool FindXAuthCookie(uint16_t family, const std::string& address, int display,
                     XAuthCookie* cookie) {
    try {
        const std::string path = AuthorityFileName();
        if (path.empty()) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size <= 0 || size > kMaxFileBytes) return false;
        in.seekg(0, std::ios::beg);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (!in.read(&bytes[0], size)) return false;
        const std::string number = std::to_string(display);
        Reader reader(bytes);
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
