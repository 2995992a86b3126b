#include "platform/posix/sysfs_root.h"

#include <mutex>

namespace ambrel_platform {
namespace {

const char* const kDefaultRoot = "/sys";

struct Setting {
    std::mutex lock;
    std::string root = kDefaultRoot;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

}  // namespace

void SetSysfsRoot(const std::string& root) {
    Setting& s = TheSetting();
    std::lock_guard<std::mutex> guard(s.lock);
    s.root = root;
}

void ResetSysfsRoot() { SetSysfsRoot(kDefaultRoot); }

std::string SysfsRoot() {
    Setting& s = TheSetting();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.root;
}

}  // namespace ambrel_platform
