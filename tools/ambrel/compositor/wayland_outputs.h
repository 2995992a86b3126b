// What a Wayland compositor says of itself and its outputs, as plain
// records. Every string is the compositor's own bytes, kept as sent: a
// caller escapes them before they reach a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel_platform {

inline constexpr char kWlOutputInterface[] = "wl_output";
inline constexpr char kXdgOutputManagerInterface[] = "zxdg_output_manager_v1";
inline constexpr char kGammaControlManagerInterface[] = "zwlr_gamma_control_manager_v1";

// One global of the registry.
struct WaylandGlobal {
    uint32_t name = 0;  // the registry's number for it
    std::string interface;
    uint32_t version = 0;
};

enum class WaylandGamma {
    kNotTaken,  // no control asked for
    kHeld,      // ours: gammaSize entries a plane
    kFailed,    // refused or withdrawn; gammaFailure says why. It is not asked again.
};

struct WaylandOutput {
    uint32_t global = 0;   // the registry's number: the output's key while connected
    uint32_t version = 0;  // of wl_output, as bound
    // wl_output's name (version 4), else zxdg_output_v1's, else
    // "wl_output-<global>" (named false then).
    std::string name;
    bool named = false;
    std::string description;
    std::string make;
    std::string model;
    WaylandGamma gamma = WaylandGamma::kNotTaken;
    uint32_t gammaSize = 0;
    std::string gammaFailure;
};

// What arrived on a connection since it was last asked.
enum class WaylandChangeKind {
    kOutputAdded,     // bound and named, and its control asked for when controls are taken
    kOutputRemoved,   // gone from the registry; its record is gone too
    kGammaFailed,     // a held control was withdrawn (reason)
    kConnectionLost,  // the compositor went away or broke the connection (reason)
};

struct WaylandChange {
    WaylandChangeKind kind = WaylandChangeKind::kOutputAdded;
    uint32_t global = 0;  // the output's, for all but kConnectionLost
    std::string output;   // the output's name
    std::string reason;
};

}  // namespace ambrel_platform
