// A stand-in for mutter's org.gnome.Mutter.DisplayConfig on a private session
// bus, served from a thread of the test, that answers as told: mutter's own
// replies, or replies mutter never sends (other types, an output on a CRTC
// it does not list, planes of unequal length, a configuration that changes
// between calls). Only dbus-daemon is needed.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop/session_child.h"
#include "support/temp_folder.h"

struct sd_bus;
struct sd_bus_slot;

namespace ambrel_gnome_wayland_test {

struct FakeOutput {
    std::string name;
    int crtc = -1;  // index into the CRTCs, -1 for none
    std::string vendor, product, serial;
    bool primary = false;
};

struct FakeDisplayConfigReplies {
    // Each CRTC's gamma size, in GetResources' order.
    std::vector<int> gammaSizes = {256};
    std::vector<FakeOutput> outputs;
    // How many of the CRTCs GetResources lists (all when -1); GetCrtcGamma
    // answers for every one.
    int listedCrtcs = -1;
    // A CRTC whose green plane comes back one entry short, or -1.
    int unequalCrtc = -1;
    bool resourcesOfOtherTypes = false;
    bool stateOfOtherTypes = false;
    // GetCurrentState answers at a serial of its own every time.
    bool serialKeepsChanging = false;
};

class FakeDisplayConfig {
public:
    FakeDisplayConfig() = default;
    ~FakeDisplayConfig() { Stop(); }
    FakeDisplayConfig(const FakeDisplayConfig&) = delete;
    FakeDisplayConfig& operator=(const FakeDisplayConfig&) = delete;

    // Starts the bus and serves the replies; false with the reason. The
    // bus's address is in address() (for DBUS_SESSION_BUS_ADDRESS).
    bool Start(const FakeDisplayConfigReplies& replies, std::string* why);
    void Stop();
    const std::string& address() const { return address_; }
    const FakeDisplayConfigReplies& replies() const { return replies_; }
    std::atomic<uint32_t> stateCalls{0};

private:
    void Serve();

    ambrel_test::TempFolder folder_;
    ambrel_desktop_test::SessionChild bus_;
    std::string address_;
    FakeDisplayConfigReplies replies_;
    sd_bus* connection_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

}  // namespace ambrel_gnome_wayland_test
