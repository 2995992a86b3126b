#include "wayland/headless_compositor.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>

#include "support/tool_runner.h"

namespace ambrel_wayland_test {

namespace {

using namespace std::chrono_literals;

const char kPath[] = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

bool MakeOwned(const std::string& path, mode_t mode, const CompositorUser& user) {
    if (mkdir(path.c_str(), mode) != 0) return false;
    return chmod(path.c_str(), mode) == 0 && (!user.switched || chown(path.c_str(), user.uid, user.gid) == 0);
}

// The first "wayland-N" socket in the folder, "" while there is none.
std::string SocketIn(const std::string& folder, const std::string& prefix) {
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat info {};
            if (name.rfind(prefix, 0) == 0 && stat((folder + "/" + name).c_str(), &info) == 0 &&
                S_ISSOCK(info.st_mode)) {
                found = name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::string Tail(const std::string& text, size_t bytes) {
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

}  // namespace

HeadlessCompositor::HeadlessCompositor(const CompositorUser& user) : user_(user) {
    // The user walks through the test's folder to the shared one.
    chmod(folder_.path().c_str(), 0755);
}

bool HeadlessCompositor::Installed(const CompositorChoice& choice) {
    for (const char* bin : {"/usr/bin/", "/usr/local/bin/"}) {
        if (access((choice.root + bin + choice.program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool HeadlessCompositor::Start(const CompositorChoice& choice, std::string* why) {
    Stop();
    root_ = choice.root;
    shared_ = folder_.At("session");
    if (!MakeOwned(shared_, 0755, user_) || !MakeOwned(runtimeDir(), 0700, user_) ||
        !MakeOwned(records(), 0755, user_) || !MakeOwned(shared_ + "/config", 0755, user_)) {
        *why = "cannot make the session's folders in " + folder_.path();
        return false;
    }
    std::vector<std::string> env = {kPath, "LANG=C.UTF-8", "HOME=" + shared_,
                                    "XDG_RUNTIME_DIR=" + runtimeDir(),
                                    "XDG_CONFIG_HOME=" + shared_ + "/config",
                                    "WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=3",
                                    "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    if (!choice.shim.empty()) {
        // A copy in the shared folder: the user may not read the build tree,
        // and a chroot sees only that folder of the host.
        const std::string shim = shared_ + "/gamma_shim.so";
        std::error_code error;
        std::filesystem::copy_file(choice.shim, shim, error);
        if (error || chmod(shim.c_str(), 0755) != 0) {
            *why = "cannot copy the gamma shim " + choice.shim + ": " + error.message();
            return false;
        }
        env.push_back("LD_PRELOAD=" + shim);
        env.push_back("AMBREL_GAMMA_RECORDS=" + records());
    }
    Launch launch;
    launch.env = env;
    launch.root = choice.root;
    launch.shared = shared_;
    if (choice.program == "sway") {
        // Nothing but the outputs: no bar, no background, no idle, no Xwayland.
        ambrel_cli_test::WriteFileBytes(shared_ + "/sway.conf", "xwayland disable\n");
        launch.argv = {"sway", "--config", shared_ + "/sway.conf"};
    } else {
        // labwc reads its (absent) rc.xml and autostart from this folder.
        launch.argv = {choice.program, "--config-dir", shared_ + "/config"};
    }
    pid_ = StartAs(user_, launch, shared_ + "/compositor.out", shared_ + "/compositor.err");
    if (pid_ < 0) {
        *why = "cannot start " + choice.program;
        return false;
    }
    const bool listening = Within(10s, [&] {
        display_ = SocketIn(runtimeDir(), "wayland-");
        if (!display_.empty()) return true;
        if (WaitFor(pid_, 0ms) < 0) return false;
        pid_ = -1;  // it ended: nothing left to stop
        return true;
    });
    if (!listening || display_.empty()) {
        *why = choice.program + (pid_ < 0 ? " ended before it opened its Wayland socket: "
                                          : " did not open its Wayland socket within 10 s: ") +
               Tail(Log(), 2000);
        Stop();
        return false;
    }
    // sway's outputs are there once its own IPC lists them; labwc makes its
    // headless outputs before it reads its first client.
    if (choice.program == "sway") {
        std::string answer;
        const bool ready = Within(10s, [&] {
            return Swaymsg({"-t", "get_outputs", "--raw"}, &answer) &&
                   answer.find("\"HEADLESS-3\"") != std::string::npos;
        });
        if (!ready) {
            *why = "sway did not list its three outputs within 10 s: " + answer + Tail(Log(), 2000);
            Stop();
            return false;
        }
    }
    return true;
}

void HeadlessCompositor::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (WaitFor(pid_, 5s) < 0) KillNow(pid_);
    pid_ = -1;
}

void HeadlessCompositor::Kill() {
    if (pid_ <= 0) return;
    KillNow(pid_);
    pid_ = -1;
}

std::string HeadlessCompositor::Log() const {
    return ambrel_cli_test::ReadFileBytes(shared_ + "/compositor.err") +
           ambrel_cli_test::ReadFileBytes(shared_ + "/compositor.out");
}

std::string HeadlessCompositor::SwaySocket() const { return SocketIn(runtimeDir(), "sway-ipc."); }

bool HeadlessCompositor::Swaymsg(const std::vector<std::string>& args, std::string* answer) const {
    const std::string socket = SwaySocket();
    if (socket.empty()) {
        *answer = "no sway IPC socket in " + runtimeDir();
        return false;
    }
    Launch launch;
    launch.env = {kPath, "SWAYSOCK=" + runtimeDir() + "/" + socket};
    launch.argv = {"swaymsg"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    const ambrel_cli_test::ToolRun run = RunAs(user_, launch, 10s);
    *answer = run.out + run.err;
    return run.exitCode == 0;
}

}  // namespace ambrel_wayland_test
