// Who the compositor and the tool run as. sway refuses to run as root, so a
// suite started as root runs both as an ordinary user of its own.
#pragma once

#include <sys/types.h>

#include <string>

namespace ambrel_wayland_test {

struct CompositorUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    // Whether that user is not the test's own (the test runs as root).
    bool switched = false;
};

// The suite's user's name, created once when the tests run as root
// (scripts/setup-wayland.sh makes it too).
extern const char kSuiteUserName[];

// The test's own user, or the suite's user when the test runs as root;
// false with the reason when that user cannot be found or made.
bool SuiteUser(CompositorUser* user, std::string* why);

}  // namespace ambrel_wayland_test
