// ambrel: a command-line host of the library, using only its public interface.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ambrel/ambrel.h"

namespace {

const char* SourceText(int32_t source) {
    switch (source) {
        case AMBREL_SOURCE_FOLDER: return "panel profile found in the folder";
        case AMBREL_SOURCE_FILE: return "the given profile file";
        case AMBREL_SOURCE_DEFAULTS: return "built-in defaults (sRGB primaries, D65 white)";
        default: return "none";
    }
}

void PrintXYZ(const char* name, const XYZ& v) {
    const double s = v.X + v.Y + v.Z;
    std::printf("  %-6s X %.6f  Y %.6f  Z %.6f   x %.6f  y %.6f\n", name, v.X, v.Y, v.Z,
                s != 0 ? v.X / s : 0.0, s != 0 ? v.Y / s : 0.0);
}

void PrintGains(const char* name, const GainTriple& g) {
    std::printf("  %-8s %.6f  %.6f  %.6f\n", name, g.red, g.green, g.blue);
}

int Show(const char* path) {
    int32_t source = -1;
    DisplayColorContext* c = Ambrel_Open(path, &source);
    if (c == nullptr) {
        std::fprintf(stderr, "ambrel: no context could be opened\n");
        return 1;
    }
    std::printf("source: %d (%s)\n", source, SourceText(source));
    std::printf("primaries and white:\n");
    PrintXYZ("red", c->redXYZ);
    PrintXYZ("green", c->greenXYZ);
    PrintXYZ("blue", c->blueXYZ);
    PrintXYZ("white", c->whiteXYZ);
    std::printf("gains (red, green, blue):\n");
    PrintGains("warm", c->warmGains);
    PrintGains("cool", c->coolGains);
    PrintGains("neutral", c->neutralGains);
    Ambrel_Close(c);
    return 0;
}

int Ramp(const char* path, double strength) {
    int32_t source = -1;
    DisplayColorContext* c = Ambrel_Open(path, &source);
    if (c == nullptr) {
        std::fprintf(stderr, "ambrel: no context could be opened\n");
        return 1;
    }
    c->strength = strength;
    const int32_t result = CCTAPI(2, c);
    if (result != 0) {
        std::fprintf(stderr, "ambrel: strength %g refused (must lie in 0.5..1.5)\n", strength);
        Ambrel_Close(c);
        return 1;
    }
    std::printf("level    red  green   blue\n");
    for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
        std::printf("%5d %6u %6u %6u\n", i, c->outputRamp.plane[0][i], c->outputRamp.plane[1][i],
                    c->outputRamp.plane[2][i]);
    }
    Ambrel_Close(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "show";
    if (command == "show") return Show(argc > 2 ? argv[2] : "");
    if (command == "ramp") {
        double strength = 1.0;
        const char* path = "";
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--strength") == 0 && i + 1 < argc) {
                strength = std::strtod(argv[++i], nullptr);
            } else {
                path = argv[i];
            }
        }
        return Ramp(path, strength);
    }
    std::fprintf(stderr, "usage: ambrel show [PATH] | ambrel ramp [PATH] --strength S\n");
    return 2;
}
