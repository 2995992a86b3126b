#include "wayland/expected_ramps.h"

#include <thread>

namespace ambrel_wayland_test {

const std::vector<HeadlessOutput> kHeadlessOutputs = {
    {"HEADLESS-1", 256}, {"HEADLESS-2", 1024}, {"HEADLESS-3", 4096}};

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

}  // namespace ambrel_wayland_test
