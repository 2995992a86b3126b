// A real wlroots compositor (sway, or labwc) on its headless backend with
// three outputs, the pixman renderer and no X display, run as the suite's
// user with a private runtime folder, optionally with the gamma shim
// preloaded, optionally inside a chroot that shares the runtime folder with
// the host. Start waits (bounded) for its socket; Stop ends it (SIGTERM,
// then SIGKILL); it never outlives the object or the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "wayland/compositor_user.h"
#include "wayland/user_process.h"

namespace ambrel_wayland_test {

struct CompositorChoice {
    std::string program = "sway";  // or "labwc"
    // The gamma shim to preload, as a path on the host ("" for none: the
    // control run, whose outputs have no gamma).
    std::string shim;
    // A chroot holding the compositor ("" for the host's own).
    std::string root;
};

class HeadlessCompositor {
public:
    explicit HeadlessCompositor(const CompositorUser& user);
    ~HeadlessCompositor() { Stop(); }
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    // Whether the program can be found (on the host, or in the chroot).
    static bool Installed(const CompositorChoice& choice);

    bool Start(const CompositorChoice& choice, std::string* why);
    // SIGTERM, a bounded wait, SIGKILL.
    void Stop();
    // SIGKILL at once: a compositor that ends under its clients.
    void Kill();
    bool running() const { return pid_ > 0; }

    // The folder every program of the session shares (0755, the user's).
    const std::string& shared() const { return shared_; }
    // XDG_RUNTIME_DIR (0700, the user's) and WAYLAND_DISPLAY in it.
    std::string runtimeDir() const { return shared_ + "/runtime"; }
    const std::string& display() const { return display_; }
    // The shim's records, one file per output.
    std::string records() const { return shared_ + "/records"; }
    std::string Log() const;

    // swaymsg as the user on this sway's socket; false with its answer.
    bool Swaymsg(const std::vector<std::string>& args, std::string* answer) const;

private:
    std::string SwaySocket() const;

    CompositorUser user_;
    ambrel_test::TempFolder folder_;
    std::string shared_;
    std::string root_;
    std::string display_;
    pid_t pid_ = -1;
};

}  // namespace ambrel_wayland_test
