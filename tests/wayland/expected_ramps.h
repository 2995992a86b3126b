// The headless outputs the shim sizes, and the ramps the tests expect on
// them, computed by the suites' own reference (no profile: the built-in
// sRGB defaults and the identity calibration).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/x11/reference_ramp.h"

namespace ambrel_wayland_test {

struct HeadlessOutput {
    std::string name;
    int gammaSize;
};

// HEADLESS-1 to 3 as the shim gives them gamma.
extern const std::vector<HeadlessOutput> kHeadlessOutputs;

inline ambrel_x11_test::Gamma RampAt(int kelvin, int size) {
    using namespace ambrel_x11_test;
    return ExpectedRamp(kSrgb, DefaultGains(kelvin), 1.0, size);
}

inline ambrel_x11_test::Gamma Calibration(int size) {
    return ambrel_x11_test::CalibrationOf(ambrel_x11_test::kSrgb, size);
}

// Polls until the condition holds or the time is up.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition);

}  // namespace ambrel_wayland_test
