// mutter, GNOME's compositor, on the session bus: whether it runs (it puts
// the colord default profile's 'vcgt' of each display on its CRTC, and no
// other program may), and its read-back of the gamma of an output's CRTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sd_bus;

namespace ambrel_platform {

class MutterDisplayConfig {
public:
    MutterDisplayConfig() = default;
    ~MutterDisplayConfig();
    MutterDisplayConfig(const MutterDisplayConfig&) = delete;
    MutterDisplayConfig& operator=(const MutterDisplayConfig&) = delete;

    // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS) and asks whether
    // org.gnome.Mutter.DisplayConfig has an owner; false with the reason in
    // why when there is no session bus or no mutter on it.
    bool Connect(std::string* why);

    // The three planes on the CRTC that drives the named output, as mutter
    // reads them back; false with the reason in why.
    bool CrtcGamma(const std::string& output, std::vector<uint16_t> (&planes)[3], std::string* why);
    // Puts three planes of the CRTC's gamma size on the CRTC of the named
    // output through mutter (which owns it; on Wayland nothing else may).
    bool SetCrtcGamma(const std::string& output, const std::vector<uint16_t> (&planes)[3],
                      std::string* why);

private:
    bool FindCrtc(const std::string& output, uint32_t* serial, uint32_t* crtc, std::string* why);
    sd_bus* bus_ = nullptr;
};

}  // namespace ambrel_platform
