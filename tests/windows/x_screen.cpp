// The X stage's changes to the screen, from Linux with the X suites' own
// fixture calls, for the ambrel.exe steps of scripts/test-windows.sh:
//   ambrel_x_screen root-profile FILE   FILE's bytes as the root window's _ICC_PROFILE
//   ambrel_x_screen light OUTPUT        the dark output lit right of the others
//   ambrel_x_screen darken OUTPUT       the output's CRTC off, the screen shrunk to the rest
// DISPLAY names the X server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "support/x11/x11_fixture.h"

namespace {

// The mode a lit output was given belongs to the process that lit it (an
// earlier run of this program): taking it back from the output is refused
// (BadAccess), which leaves the dark output's mode list longer and nothing
// else. Any other error ends the step.
int OnXError(Display*, XErrorEvent* error) {
    constexpr unsigned char kRRDeleteOutputMode = 19;
    if (error->error_code == BadAccess && error->minor_code == kRRDeleteOutputMode) return 0;
    std::fprintf(stderr, "x_screen: X error %d (request %d.%d)\n", error->error_code, error->request_code,
                 error->minor_code);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s root-profile FILE | light OUTPUT | darken OUTPUT\n", argv[0]);
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "x_screen: DISPLAY is not set\n");
        return 1;
    }
    XSetErrorHandler(OnXError);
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
    } else if (what == "light") {
        std::string why;
        if (screen.LightOutput(argv[2], &why) == 0) {
            std::fprintf(stderr, "x_screen: %s cannot be lit: %s\n", argv[2], why.c_str());
            return 1;
        }
    } else if (what == "darken") {
        if (screen.OutputNamed(argv[2]) == 0) {
            std::fprintf(stderr, "x_screen: no output %s\n", argv[2]);
            return 1;
        }
        screen.DarkenOutput(argv[2]);
    } else {
        std::fprintf(stderr, "x_screen: unknown step %s\n", argv[1]);
        return 2;
    }
    if (what != "root-profile") {
        // Asked as xrandr asks: the server looks at its outputs again and
        // says the change, which Wine's desktop process waits for.
        XRRScreenResources* polled = XRRGetScreenResources(screen.display(), DefaultRootWindow(screen.display()));
        if (polled != nullptr) XRRFreeScreenResources(polled);
    }
    XSync(screen.display(), False);
    return 0;
}
