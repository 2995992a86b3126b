#include "cli/path_open.h"

#include <fcntl.h>

#if defined(_WIN32)
#  include "platform/win32/utf8_path_open.h"
#endif

namespace ambrel_tool {

int OpenPath(const std::string& path, int flags) {
#if defined(_WIN32)
    return ambrel_platform::OpenUtf8Path(path, flags);
#else
    return ::open(path.c_str(), flags);
#endif
}

}  // namespace ambrel_tool
