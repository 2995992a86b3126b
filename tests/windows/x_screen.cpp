// The X stage's changes to the screen, from Linux with the X suites' own
// fixture calls, for the ambrel.exe steps of scripts/test-windows.sh:
//   ambrel_x_screen root-profile FILE   FILE's bytes as the root window's _ICC_PROFILE
// DISPLAY names the X server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "support/x11/x11_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s root-profile FILE\n", argv[0]);
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "x_screen: DISPLAY is not set\n");
        return 1;
    }
    const ambrel_x11_test::TestDisplay screen(display);
    if (screen.display() == nullptr) {
        std::fprintf(stderr, "x_screen: cannot open %s\n", display);
        return 1;
    }
    const std::string what = argv[1];
    if (what == "root-profile") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            std::fprintf(stderr, "x_screen: %s holds no profile\n", argv[2]);
            return 1;
        }
        screen.SetRootIccProfile(bytes);
    } else {
        std::fprintf(stderr, "x_screen: unknown step %s\n", argv[1]);
        return 2;
    }
    XSync(screen.display(), False);
    return 0;
}
