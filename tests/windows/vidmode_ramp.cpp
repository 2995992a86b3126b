// The X screen's gamma ramp as XF86VidMode gives it, which is where Wine's X
// driver puts a GDI ramp: the Wine suite's X stage reads it here, on Linux,
// independently of Wine.
//   ambrel_vidmode_ramp save FILE     the screen's ramp, 3 x 256 entries
//   ambrel_vidmode_ramp expect FILE   passes when the screen shows the ramp in
//                                     FILE as an 8-bit screen keeps it
//   ambrel_vidmode_ramp put FILE      puts the ramp in FILE on the screen, as
//                                     another program would
//   ambrel_vidmode_ramp within BOUND  passes when every entry the screen shows
//                                     lies within BOUND of the identity's (i x 256)
// FILE holds three planes of 256 little-endian 16-bit entries (1536 bytes).
// DISPLAY names the X server; the default screen is read.
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 256;

struct Ramp {
    uint16_t plane[3][kEntries];
};

bool ReadScreen(Ramp& ramp) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "vidmode_ramp: cannot open the display DISPLAY names\n");
        return false;
    }
    const int screen = DefaultScreen(display);
    int size = 0;
    bool ok = XF86VidModeGetGammaRampSize(display, screen, &size) && size == kEntries &&
              XF86VidModeGetGammaRamp(display, screen, kEntries, ramp.plane[0], ramp.plane[1],
                                      ramp.plane[2]);
    if (!ok) std::fprintf(stderr, "vidmode_ramp: no ramp of %d entries (size %d)\n", kEntries, size);
    XCloseDisplay(display);
    return ok;
}

bool ReadFile(const char* path, Ramp& ramp) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() != sizeof ramp.plane) {
        std::fprintf(stderr, "vidmode_ramp: %s holds %zu bytes, not %zu\n", path, bytes.size(),
                     sizeof ramp.plane);
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            const size_t at = (static_cast<size_t>(c) * kEntries + i) * 2;
            ramp.plane[c][i] = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        }
    }
    return true;
}

bool WriteFile(const char* path, const Ramp& ramp) {
    std::ofstream out(path, std::ios::binary);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            const char bytes[2] = {static_cast<char>(ramp.plane[c][i] & 0xFF),
                                   static_cast<char>(ramp.plane[c][i] >> 8)};
            out.write(bytes, 2);
        }
    }
    return static_cast<bool>(out);
}

// The dummy driver keeps 8 significant bits of an entry, and X widens them
// back to 16 by repeating the byte.
uint16_t AsKept(uint16_t entry) { return static_cast<uint16_t>((entry >> 8) * 257); }

bool PutScreen(Ramp& ramp) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "vidmode_ramp: cannot open the display DISPLAY names\n");
        return false;
    }
    const bool ok = XF86VidModeSetGammaRamp(display, DefaultScreen(display), kEntries, ramp.plane[0],
                                            ramp.plane[1], ramp.plane[2]);
    XSync(display, False);
    XCloseDisplay(display);
    return ok;
}

// The farthest entry from the identity's, worked out on what the screen shows.
int FarthestFromIdentity(const Ramp& ramp) {
    int most = 0;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            const int d = ramp.plane[c][i] - i * 256;
            most = std::max(most, d < 0 ? -d : d);
        }
    }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    const bool known = argc == 3 && (std::strcmp(argv[1], "save") == 0 || std::strcmp(argv[1], "expect") == 0 ||
                                     std::strcmp(argv[1], "put") == 0 || std::strcmp(argv[1], "within") == 0);
    if (!known) {
        std::fprintf(stderr, "usage: %s save|expect|put FILE | within BOUND\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "put") == 0) {
        Ramp wanted;
        return ReadFile(argv[2], wanted) && PutScreen(wanted) ? 0 : 1;
    }
    Ramp screen;
    if (!ReadScreen(screen)) return 1;
    if (std::strcmp(argv[1], "save") == 0) return WriteFile(argv[2], screen) ? 0 : 1;
    if (std::strcmp(argv[1], "within") == 0) {
        const int bound = std::atoi(argv[2]);
        const int farthest = FarthestFromIdentity(screen);
        if (farthest <= bound) return 0;
        std::fprintf(stderr, "vidmode_ramp: an entry lies %d from the identity's, beyond %d\n", farthest, bound);
        return 1;
    }

    Ramp wanted;
    if (!ReadFile(argv[2], wanted)) return 1;
    static const char* const names[3] = {"red", "green", "blue"};
    int differing = 0;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            if (screen.plane[c][i] == AsKept(wanted.plane[c][i])) continue;
            if (differing++ < 5) {
                std::fprintf(stderr, "vidmode_ramp: %s[%d] is %u on the screen, %u wanted (%u sent)\n",
                             names[c], i, screen.plane[c][i], AsKept(wanted.plane[c][i]),
                             wanted.plane[c][i]);
            }
        }
    }
    if (differing > 0) {
        std::fprintf(stderr, "vidmode_ramp: %d of 768 entries differ from %s\n", differing, argv[2]);
        return 1;
    }
    return 0;
}
