#include "windows/x_stage_profile.h"

#include <cmath>

namespace ambrel_wine {

namespace {

void Calibrate(ambrel_test::MakerProfileOptions* panel, const double (&exponent)[3], const double (&peak)[3]) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const double v = 65535.0 * peak[c] * std::pow(i / 255.0, exponent[c]);
            panel->vcgt.entries.push_back(static_cast<uint16_t>(std::lround(v)));
        }
    }
}

}  // namespace

ambrel_test::IccBytes XStageProfileBytes() {
    ambrel_test::MakerProfileOptions panel;  // a Display P3 laptop panel, adapted to D50
    panel.red = {0.5151, 0.2412, -0.0011};
    panel.green = {0.2919, 0.6922, 0.0419};
    panel.blue = {0.1571, 0.0666, 0.7841};
    panel.white = {0.9420, 1.0, 1.0215};
    // A calibration that pulls blue and green in a little and bends each
    // channel's tone curve slightly, as a panel's factory calibration does.
    Calibrate(&panel, {1.03, 1.0, 0.96}, {1.0, 0.982, 0.947});
    return ambrel_test::MakerProfileBytes(panel);
}

ambrel_test::IccBytes XStageSecondProfileBytes() {
    ambrel_test::MakerProfileOptions panel;  // the writer's sRGB colorants and D65 white
    Calibrate(&panel, {0.97, 1.0, 1.05}, {1.0, 0.96, 0.9});
    return ambrel_test::MakerProfileBytes(panel);
}

}  // namespace ambrel_wine
