// mutter, GNOME's compositor, on the session bus: whether it runs (it puts
// the colord default profile's 'vcgt' of each display on its CRTC, and no
// other program may), the monitors it drives, and the gamma of an output's
// CRTC, read back and set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sd_bus;

namespace ambrel_platform {

// One connector that drives a CRTC, as mutter's GetResources and
// GetCurrentState give it.
struct MutterMonitor {
    std::string connector;  // "DP-1"
    // What GetCrtcGamma and SetCrtcGamma take: the CRTC's index in mutter's
    // list and the configuration's serial the listing was read at.
    uint32_t crtc = 0;
    uint32_t configSerial = 0;
    // The length of GetCrtcGamma's planes (GetResources gives no size); 0
    // with the reason in gammaProblem when mutter gives none.
    int gammaSize = 0;
    std::string gammaProblem;
    // The logical monitor that shows it is the primary one.
    bool primary = false;
    // The monitor's own names (from its EDID), empty where mutter has none.
    std::string vendor, product, serial;
};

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

    // Every connector that drives a CRTC, in mutter's order. False with the
    // reason when a reply is not what mutter sends (wrong types, an output
    // on a CRTC mutter does not list, a configuration that keeps changing
    // between the two calls).
    bool ListMonitors(std::vector<MutterMonitor>* monitors, std::string* why);
    // The same without reading the gamma (one call fewer a monitor; the
    // sizes stay 0), for finding a monitor's names.
    bool ListMonitorNames(std::vector<MutterMonitor>* monitors, std::string* why);

    // The three planes on the CRTC that drives the named output, as mutter
    // reads them back; false with the reason in why.
    bool CrtcGamma(const std::string& output, std::vector<uint16_t> (&planes)[3], std::string* why);
    // Puts three planes of the CRTC's gamma size on the CRTC of the named
    // output through mutter (which owns it; on Wayland nothing else may).
    bool SetCrtcGamma(const std::string& output, const std::vector<uint16_t> (&planes)[3],
                      std::string* why);

private:
    bool List(bool withGamma, std::vector<MutterMonitor>* monitors, std::string* why);
    bool FindCrtc(const std::string& output, uint32_t* serial, uint32_t* crtc, std::string* why);
    bool ReadGamma(uint32_t serial, uint32_t crtc, const std::string& output,
                   std::vector<uint16_t> (&planes)[3], std::string* why);
    sd_bus* bus_ = nullptr;
};

}  // namespace ambrel_platform
