#include "wayland/compositor_user.h"

#include <pwd.h>
#include <unistd.h>

#include "support/tool_runner.h"

namespace ambrel_wayland_test {

const char kSuiteUserName[] = "ambrel-wl";

namespace {

bool Lookup(const char* name, CompositorUser* user) {
    const passwd* entry = getpwnam(name);
    if (!entry) return false;
    user->uid = entry->pw_uid;
    user->gid = entry->pw_gid;
    user->name = name;
    return true;
}

}  // namespace

bool SuiteUser(CompositorUser* user, std::string* why) {
    if (geteuid() != 0) {
        const passwd* entry = getpwuid(geteuid());
        user->uid = geteuid();
        user->gid = getegid();
        user->name = entry ? entry->pw_name : std::to_string(geteuid());
        user->switched = false;
        return true;
    }
    user->switched = true;
    if (Lookup(kSuiteUserName, user)) return true;
    const ambrel_cli_test::ToolRun made = ambrel_cli_test::RunProgram(
        {"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
         "/usr/sbin/nologin", kSuiteUserName});
    if (Lookup(kSuiteUserName, user)) return true;
    *why = std::string("the tests run as root and sway refuses root, but the user ") +
           kSuiteUserName + " could not be made: " + made.err;
    return false;
}

}  // namespace ambrel_wayland_test
