// A Unix socket that takes connections and never says a word: a Wayland
// compositor that hangs.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace ambrel_test {

class SilentSocket {
public:
    SilentSocket();
    ~SilentSocket();
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    const std::string& path() const { return path_; }

private:
    TempFolder folder_;
    std::string path_;
    int fd_ = -1;
};

}  // namespace ambrel_test
