// The built `ambrel` and the libambrel.so it loads, copied into a folder the
// suite's user can read (the build tree may sit where only root reads, as
// under /root), and the environment a user's session gives it: that
// compositor's WAYLAND_DISPLAY and XDG_RUNTIME_DIR, its own home and XDG
// folders, UTC, and no DISPLAY.
#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "wayland/headless_compositor.h"
#include "wayland/user_process.h"

namespace ambrel_wayland_test {

class StagedTool {
public:
    StagedTool();
    StagedTool(const StagedTool&) = delete;
    StagedTool& operator=(const StagedTool&) = delete;

    // "" when the copies are in place, else why not.
    const std::string& failure() const { return failure_; }

    // `ambrel ARGS...` in that compositor's session.
    Launch In(const HeadlessCompositor& compositor, const std::vector<std::string>& args) const;

private:
    ambrel_test::TempFolder folder_;
    std::string failure_;
};

}  // namespace ambrel_wayland_test
