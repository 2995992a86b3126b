// The ramps the Linux tool computes for an output, for the X stage's
// ambrel.exe steps to compare the screen with: the same characterisation,
// ramp and range fit as `ambrel set` and `reset`, from the tool's own
// screen library.
//   ambrel_expected_output_ramp PROFILE KELVIN BRIGHTNESS asked|fitted FILE
//   ambrel_expected_output_ramp PROFILE - - calibration FILE
// PROFILE is a display profile file, or "defaults"; FILE gets three planes
// of 256 little-endian 16-bit entries, as ambrel_vidmode_ramp reads them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"
#include "screen/ramp_range_fit.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PROFILE KELVIN BRIGHTNESS asked|fitted|calibration FILE\n", argv[0]);
        return 2;
    }
    ambrel_tool::OutputCharacterisation c = ambrel_tool::DefaultCharacterisation();
    if (std::strcmp(argv[1], "defaults") != 0) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ambrel_tool::ReadProfileFile(argv[1], &bytes, &why)) {
            std::fprintf(stderr, "expected_output_ramp: %s\n", why.c_str());
            return 1;
        }
        c = ambrel_tool::CharacteriseProfile(bytes, ambrel_tool::ProfileSource::kOption, argv[1], argv[1]);
    }
    const std::string what = argv[4];
    ColorRamp ramp = c.calibration;
    if (what == "asked" || what == "fitted") {
        ramp = ambrel_tool::ComputeOutputRamp(c, std::atoi(argv[2]), std::atof(argv[3])).ramp;
        if (what == "fitted") ramp = ambrel_tool::FitRampToRange(ramp, c.calibration).ramp;
    } else if (what != "calibration") {
        std::fprintf(stderr, "expected_output_ramp: unknown ramp %s\n", argv[4]);
        return 2;
    }
    std::ofstream out(argv[5], std::ios::binary);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            const char bytes[2] = {static_cast<char>(ramp.plane[p][i] & 0xFF), static_cast<char>(ramp.plane[p][i] >> 8)};
            out.write(bytes, 2);
        }
    }
    return out ? 0 : 1;
}
