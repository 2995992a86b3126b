#include "wayland/staged_tool.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/tool_runner.h"

namespace ambrel_wayland_test {

StagedTool::StagedTool() {
    namespace fs = std::filesystem;
    const std::vector<std::pair<std::string, std::string>> copies = {
        {ambrel_cli_test::ToolPath(), "ambrel"},
        {AMBREL_LIBRARY_PATH_VALUE, AMBREL_LIBRARY_SONAME_VALUE}};
    chmod(folder_.path().c_str(), 0755);
    for (const auto& [from, name] : copies) {
        std::error_code error;
        fs::copy_file(from, folder_.At(name), error);
        if (error || chmod(folder_.At(name).c_str(), 0755) != 0) {
            failure_ = "cannot copy " + from + " for the suite's user: " + error.message();
            return;
        }
    }
}

Launch StagedTool::In(const HeadlessCompositor& compositor, const std::vector<std::string>& args) const {
    const std::string home = compositor.shared() + "/config";
    Launch launch;
    launch.argv = {folder_.At("ambrel")};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TZ=UTC", "HOME=" + home,
                  "XDG_CONFIG_HOME=" + home, "XDG_STATE_HOME=" + home + "/state",
                  "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + compositor.runtimeDir(),
                  "WAYLAND_DISPLAY=" + compositor.display(), "LD_LIBRARY_PATH=" + folder_.path()};
    // A sanitizer build's own settings reach the tool.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = getenv(name)) launch.env.push_back(std::string(name) + "=" + value);
    }
    return launch;
}

}  // namespace ambrel_wayland_test
