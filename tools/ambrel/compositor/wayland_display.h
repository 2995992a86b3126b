// One connection to the Wayland compositor that WAYLAND_DISPLAY names: what
// it advertises, its outputs (named from wl_output, else xdg-output), and,
// on a wlroots compositor, a zwlr_gamma_control_v1 per output, whose ramp
// lasts only while this connection holds the control. Every wait on the
// compositor is bounded by kWaylandAnswerDeadline; a connection that breaks
// or stops answering is lost, with its reason, and nothing more is asked
// of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compositor/wayland_outputs.h"

namespace ambrel_platform {

// The most entries of a plane a compositor may announce (wlroots
// compositors announce 256 to 4096); more is refused as a failed control.
inline constexpr uint32_t kMaxWaylandGammaSize = 1u << 20;

class WaylandDisplay {
public:
    WaylandDisplay();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // Connects, reads the registry and binds every output (wl_output at up
    // to version 4, with its xdg-output where offered) within the deadline;
    // false with the reason in why. No gamma control is taken yet.
    bool Connect(std::string* why);
    // Disconnects (the destructor does too): the compositor restores every
    // output whose control was held. Connect may follow.
    void Close();

    bool connected() const;
    // WAYLAND_DISPLAY as given.
    const std::string& displayName() const;
    // The compositor's process name (unprintable bytes as '?'), "" unknown.
    const std::string& compositorName() const;
    // "the Wayland compositor (sway)", or "... at wayland-1" unnamed.
    std::string Describe() const;

    // Every global advertised, in the registry's order.
    const std::vector<WaylandGlobal>& globals() const;
    bool Offers(const char* interface) const;

    // The outputs, in the registry's order.
    std::vector<WaylandOutput> outputs() const;
    // The output with that registry number, null when there is none (any
    // more); valid until the next call that dispatches.
    const WaylandOutput* FindOutput(uint32_t global) const;

    // Asks for a gamma control of every output that has none (and of each
    // output added from now on) and waits for the sizes. False with the
    // reason when zwlr_gamma_control_manager_v1 is not offered or the
    // connection is lost; an output the compositor refuses is kFailed with
    // its reason in the record.
    bool TakeGammaControls(std::string* why);
    // From now on the controls of these outputs alone (by name) are asked
    // for; empty: every output's. A wlroots 0.15 compositor takes a control
    // away from whoever holds it when another client asks, so a command that
    // keeps some outputs asks for no other one's again.
    void AskControlsOnlyOf(std::vector<std::string> names);

    // Puts the planes (each of the output's gamma size) on the output and
    // waits for the compositor's answer, so that a refusal is seen here.
    bool SetGamma(uint32_t global, const std::vector<uint16_t> (&planes)[3], std::string* why);
    // Gives the output's control back (the compositor restores the output)
    // and waits until the compositor has taken it.
    bool Release(uint32_t global, std::string* why);

    // For a caller's poll: readable when something arrived.
    int fd() const;
    // Reads and dispatches what arrived without waiting for more (a new
    // output is then bound and named within the deadline) and appends what
    // changed since the last call; a lost connection is said once.
    void Dispatch(std::vector<WaylandChange>* changes);
    // Something was read during another call (a round trip reads whatever
    // comes first) and waits for Dispatch: the socket will not say so.
    bool changesWaiting() const;

    bool lost() const;
    const std::string& lossReason() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace ambrel_platform
