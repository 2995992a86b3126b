#include "compositor/wayland_display.h"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/process_name.h"
#include "compositor/gamma_table_file.h"
#include "compositor/wayland_socket.h"
#include "compositor/wayland_wait.h"
#include "wlr-gamma-control-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace ambrel_platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kOutputVersion = 4;     // wl_output's name and description
constexpr uint32_t kXdgNamesVersion = 2;   // zxdg_output_v1's name and description
constexpr uint32_t kXdgManagerVersion = 3;

std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

Clock::time_point Deadline() { return Clock::now() + kWaylandAnswerDeadline; }

}  // namespace

struct OutputState {
    WaylandDisplay::State* owner = nullptr;
    WaylandOutput record;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    zwlr_gamma_control_v1* control = nullptr;
    std::string outputName, outputDescription;  // wl_output version 4
    std::string xdgName, xdgDescription;        // zxdg_output_v1 version 2
    bool pending = true;     // bound, not yet named by a round trip
    bool asked = false;      // its parts were asked for; the next round trip answers
    bool announced = false;  // its control is held and the caller knows it
};

struct WaylandDisplay::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* xdgManager = nullptr;
    uint32_t xdgManagerGlobal = 0;
    zwlr_gamma_control_manager_v1* gammaManager = nullptr;
    uint32_t gammaManagerGlobal = 0;
    bool takeControls = false;
    // The outputs whose controls are asked for, by name; empty: every one's.
    std::vector<std::string> controlNames;
    bool controlsDropped = false;  // destroyed since the last round trip
    std::string displayName;
    std::string compositorName;
    std::vector<WaylandGlobal> globals;
    std::vector<std::unique_ptr<OutputState>> outputs;
    std::vector<WaylandChange> changes;
    bool lost = false;
    bool lossSaid = false;
    std::string lossReason;

    std::string Describe() const {
        if (compositorName.empty()) return "the Wayland compositor at " + displayName;
        return "the Wayland compositor (" + compositorName + ")";
    }
    // An output not named yet is asked for: its name comes with the answer.
    bool WantsControl(const OutputState& o) const {
        if (controlNames.empty() || !o.record.named) return true;
        return std::find(controlNames.begin(), controlNames.end(), o.record.name) != controlNames.end();
    }
    OutputState* Find(uint32_t global) const {
        for (const auto& o : outputs) {
            if (o->record.global == global) return o.get();
        }
        return nullptr;
    }
};

namespace {

using State = WaylandDisplay::State;

// ---------------------------------------------------------------- gamma

void DropControl(OutputState* o) {
    if (o->control != nullptr) zwlr_gamma_control_v1_destroy(o->control);
    o->control = nullptr;
}

// A control that failed is destroyed at once, as the protocol asks, and not
// asked for again: the compositor gave it to someone else or has none.
void FailControl(OutputState* o, const std::string& reason) {
    if (o->control != nullptr) o->owner->controlsDropped = true;
    DropControl(o);
    const bool wasAnnounced = o->announced;
    o->announced = false;
    o->record.gamma = WaylandGamma::kFailed;
    o->record.gammaSize = 0;
    o->record.gammaFailure = reason;
    if (wasAnnounced) {
        WaylandChange change;
        change.kind = WaylandChangeKind::kGammaFailed;
        change.global = o->record.global;
        change.output = o->record.name;
        change.reason = reason;
        o->owner->changes.push_back(change);
    }
}

void OnGammaSize(void* data, zwlr_gamma_control_v1*, uint32_t size) {
    auto* o = static_cast<OutputState*>(data);
    if (size == 0) {
        FailControl(o, "the compositor gave a gamma size of 0");
        return;
    }
    if (size > kMaxWaylandGammaSize) {
        FailControl(o, "the compositor gave a gamma size of " + std::to_string(size) +
                           " entries, more than " + std::to_string(kMaxWaylandGammaSize));
        return;
    }
    o->record.gamma = WaylandGamma::kHeld;
    o->record.gammaSize = size;
}

void OnGammaFailed(void* data, zwlr_gamma_control_v1*) {
    auto* o = static_cast<OutputState*>(data);
    FailControl(o, o->record.gamma == WaylandGamma::kHeld
                       ? "the compositor withdrew the gamma control (another program may have taken it)"
                       : "the compositor refused the gamma control (another program may hold it, or "
                         "the output has no gamma)");
}

const zwlr_gamma_control_v1_listener kGammaListener = {OnGammaSize, OnGammaFailed};

// ---------------------------------------------------------------- outputs

void OnGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char* make,
                const char* model, int32_t) {
    auto* o = static_cast<OutputState*>(data);
    o->record.make = Text(make);
    o->record.model = Text(model);
}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnOutputDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnOutputName(void* data, wl_output*, const char* name) {
    static_cast<OutputState*>(data)->outputName = Text(name);
}
void OnOutputDescription(void* data, wl_output*, const char* description) {
    static_cast<OutputState*>(data)->outputDescription = Text(description);
}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone, OnScale, OnOutputName,
                                            OnOutputDescription};

void OnXdgPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void OnXdgSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void OnXdgDone(void*, zxdg_output_v1*) {}
void OnXdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<OutputState*>(data)->xdgName = Text(name);
}
void OnXdgDescription(void* data, zxdg_output_v1*, const char* description) {
    static_cast<OutputState*>(data)->xdgDescription = Text(description);
}

const zxdg_output_v1_listener kXdgListener = {OnXdgPosition, OnXdgSize, OnXdgDone, OnXdgName,
                                              OnXdgDescription};

void DestroyOutput(OutputState* o) {
    DropControl(o);
    if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
    o->xdg = nullptr;
    if (o->output != nullptr) {
        if (o->record.version >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(o->output);
        } else {
            wl_output_destroy(o->output);
        }
    }
    o->output = nullptr;
}

// What a newly bound output still needs: its xdg-output for a name, and its
// gamma control when controls are taken. Answered by the next round trip.
void RequestOutputParts(State* s, OutputState* o) {
    o->asked = true;
    if (s->xdgManager != nullptr && o->xdg == nullptr) {
        o->xdg = zxdg_output_manager_v1_get_xdg_output(s->xdgManager, o->output);
        if (o->xdg != nullptr) zxdg_output_v1_add_listener(o->xdg, &kXdgListener, o);
    }
    if (s->takeControls && s->gammaManager != nullptr && o->control == nullptr &&
        o->record.gamma == WaylandGamma::kNotTaken && s->WantsControl(*o)) {
        o->control = zwlr_gamma_control_manager_v1_get_gamma_control(s->gammaManager, o->output);
        if (o->control != nullptr) zwlr_gamma_control_v1_add_listener(o->control, &kGammaListener, o);
    }
}

// After a round trip: a control asked for that got neither a size nor a
// refusal is refused here, and a held one is known to the caller from now.
void SettleControl(OutputState* o) {
    if (o->control != nullptr && o->record.gamma == WaylandGamma::kNotTaken) {
        FailControl(o, "the compositor sent no gamma size (another program may hold its gamma control)");
    }
    if (o->record.gamma == WaylandGamma::kHeld) o->announced = true;
}

void NameOutput(OutputState* o) {
    WaylandOutput& r = o->record;
    r.named = true;
    if (!o->outputName.empty()) {
        r.name = o->outputName;
    } else if (!o->xdgName.empty()) {
        r.name = o->xdgName;
    } else {
        r.name = "wl_output-" + std::to_string(r.global);
        r.named = false;
    }
    r.description = !o->outputDescription.empty() ? o->outputDescription : o->xdgDescription;
}

// ---------------------------------------------------------------- registry

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* s = static_cast<State*>(data);
    WaylandGlobal global;
    global.name = name;
    global.interface = Text(interface);
    global.version = version;
    s->globals.push_back(global);
    if (version == 0) return;  // no object has a version 0
    if (global.interface == kWlOutputInterface) {
        auto o = std::make_unique<OutputState>();
        o->owner = s;
        o->record.global = name;
        o->record.version = std::min(version, kOutputVersion);
        o->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, o->record.version));
        if (o->output == nullptr) return;
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        s->outputs.push_back(std::move(o));
    } else if (global.interface == kXdgOutputManagerInterface && s->xdgManager == nullptr &&
               version >= kXdgNamesVersion) {
        s->xdgManager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, kXdgManagerVersion)));
        s->xdgManagerGlobal = name;
    } else if (global.interface == kGammaControlManagerInterface && s->gammaManager == nullptr) {
        s->gammaManager = static_cast<zwlr_gamma_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_gamma_control_manager_v1_interface, 1));
        s->gammaManagerGlobal = name;
    }
}

void OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* s = static_cast<State*>(data);
    s->globals.erase(std::remove_if(s->globals.begin(), s->globals.end(),
                                    [name](const WaylandGlobal& g) { return g.name == name; }),
                     s->globals.end());
    // The managers' objects stay valid without them (the protocols say so).
    if (s->gammaManager != nullptr && name == s->gammaManagerGlobal) {
        zwlr_gamma_control_manager_v1_destroy(s->gammaManager);
        s->gammaManager = nullptr;
    }
    if (s->xdgManager != nullptr && name == s->xdgManagerGlobal) {
        zxdg_output_manager_v1_destroy(s->xdgManager);
        s->xdgManager = nullptr;
    }
    for (auto it = s->outputs.begin(); it != s->outputs.end(); ++it) {
        OutputState* o = it->get();
        if (o->record.global != name) continue;
        // One that came and went before it was named was never announced.
        if (!o->pending) {
            WaylandChange change;
            change.kind = WaylandChangeKind::kOutputRemoved;
            change.global = name;
            change.output = o->record.name;
            s->changes.push_back(change);
        }
        DestroyOutput(o);
        s->outputs.erase(it);
        return;
    }
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// ---------------------------------------------------------------- the connection

std::string BrokenReason(const State& s) {
    if (wl_display_get_error(s.display) == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(s.display, &interface, &id);
        return s.Describe() + " ended the connection over a protocol error (" +
               (interface != nullptr ? Text(interface->name) : std::string("an object")) + " error " +
               std::to_string(code) + ")";
    }
    return s.Describe() + " went away";
}

void MarkLost(State* s, WaylandWait how) {
    if (s->lost) return;
    s->lost = true;
    s->lossReason = how == WaylandWait::kSilent ? s->Describe() + " does not answer" : BrokenReason(*s);
}

// A round trip; false with the connection marked lost.
bool Roundtrip(State* s) {
    if (s->lost) return false;
    s->controlsDropped = false;
    const WaylandWait wait = RoundtripBy(s->display, Deadline());
    if (wait != WaylandWait::kAnswered) MarkLost(s, wait);
    return !s->lost;
}

// The controls refused on our side (a size out of bounds) are given back
// before the call returns, so that another program may have the output.
bool GiveBackDropped(State* s) {
    return !s->controlsDropped || Roundtrip(s);
}

// Names every output bound since the last round trip (and takes its control
// when controls are taken); announced as added unless they are the first.
bool SettlePendingOutputs(State* s, bool announce) {
    bool any = false;
    for (const auto& o : s->outputs) {
        if (!o->pending) continue;
        RequestOutputParts(s, o.get());
        any = true;
    }
    if (!any) return true;
    if (!Roundtrip(s)) return false;
    for (const auto& o : s->outputs) {
        if (!o->pending || !o->asked) continue;
        o->pending = false;
        NameOutput(o.get());
        SettleControl(o.get());
        if (announce) {
            WaylandChange change;
            change.kind = WaylandChangeKind::kOutputAdded;
            change.global = o->record.global;
            change.output = o->record.name;
            s->changes.push_back(change);
        }
    }
    // Outputs advertised during that round trip wait for the next (their
    // parts were asked for after it began).
    return GiveBackDropped(s);
}

}  // namespace

WaylandDisplay::WaylandDisplay() : state_(std::make_unique<State>()) {}

WaylandDisplay::~WaylandDisplay() { Close(); }

bool WaylandDisplay::Connect(std::string* why) {
    Close();
    State& s = *state_;
    WaylandSocketAddress address;
    if (!FindWaylandSocket(&address, why)) return false;
    s.displayName = address.display;
    const std::string silent = "the Wayland compositor at " + address.display + " does not answer";
    int fd = -1;
    switch (ConnectWaylandSocket(address, Deadline(), &fd, why)) {
    case WaylandSocket::kConnected:
        break;
    case WaylandSocket::kSilent:
        if (why) *why = silent;
        return false;
    case WaylandSocket::kUnreached:
        return false;
    }
    s.compositorName = ambrel_tool::ProcessName(WaylandPeerProcess(fd));
    s.display = wl_display_connect_to_fd(fd);  // owns fd from here, on failure too
    if (s.display == nullptr) {
        if (why) *why = std::string("cannot start a Wayland connection: ") + std::strerror(errno);
        Close();
        return false;
    }
    s.registry = wl_display_get_registry(s.display);
    if (s.registry != nullptr) wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // One deadline for the whole start: the registry, then every output.
    const Clock::time_point deadline = Deadline();
    WaylandWait wait = s.registry != nullptr ? RoundtripBy(s.display, deadline) : WaylandWait::kBroken;
    if (wait == WaylandWait::kAnswered) {
        for (const auto& o : s.outputs) RequestOutputParts(&s, o.get());
        wait = RoundtripBy(s.display, deadline);
    }
    if (wait != WaylandWait::kAnswered) {
        if (why) *why = wait == WaylandWait::kSilent ? silent : BrokenReason(s);
        Close();
        return false;
    }
    for (const auto& o : s.outputs) {
        if (!o->asked) continue;
        o->pending = false;
        NameOutput(o.get());
    }
    return true;
}

void WaylandDisplay::Close() {
    State& s = *state_;
    for (const auto& o : s.outputs) DestroyOutput(o.get());
    s.outputs.clear();
    if (s.gammaManager != nullptr) zwlr_gamma_control_manager_v1_destroy(s.gammaManager);
    if (s.xdgManager != nullptr) zxdg_output_manager_v1_destroy(s.xdgManager);
    if (s.registry != nullptr) wl_registry_destroy(s.registry);
    if (s.display != nullptr) {
        wl_display_flush(s.display);  // a courtesy: the compositor restores on the hang-up anyway
        wl_display_disconnect(s.display);
    }
    s = State();
}

bool WaylandDisplay::connected() const { return state_->display != nullptr && !state_->lost; }
const std::string& WaylandDisplay::displayName() const { return state_->displayName; }
const std::string& WaylandDisplay::compositorName() const { return state_->compositorName; }
std::string WaylandDisplay::Describe() const { return state_->Describe(); }
const std::vector<WaylandGlobal>& WaylandDisplay::globals() const { return state_->globals; }

bool WaylandDisplay::Offers(const char* interface) const {
    for (const WaylandGlobal& g : state_->globals) {
        if (g.interface == interface) return true;
    }
    return false;
}

std::vector<WaylandOutput> WaylandDisplay::outputs() const {
    std::vector<WaylandOutput> records;
    for (const auto& o : state_->outputs) {
        if (!o->pending) records.push_back(o->record);
    }
    return records;
}

const WaylandOutput* WaylandDisplay::FindOutput(uint32_t global) const {
    const OutputState* o = state_->Find(global);
    return o != nullptr && !o->pending ? &o->record : nullptr;
}

void WaylandDisplay::AskControlsOnlyOf(std::vector<std::string> names) { state_->controlNames = std::move(names); }

bool WaylandDisplay::TakeGammaControls(std::string* why) {
    State& s = *state_;
    if (s.display == nullptr || s.lost) {
        if (why) *why = s.lost ? s.lossReason : "not connected to a Wayland compositor";
        return false;
    }
    if (s.gammaManager == nullptr) {
        if (why) *why = s.Describe() + " does not offer " + kGammaControlManagerInterface;
        return false;
    }
    s.takeControls = true;
    for (const auto& o : s.outputs) {
        if (!o->pending) RequestOutputParts(&s, o.get());
    }
    if (!Roundtrip(&s)) {
        if (why) *why = s.lossReason;
        return false;
    }
    for (const auto& o : s.outputs) {
        if (!o->pending) SettleControl(o.get());
    }
    if (!GiveBackDropped(&s)) {
        if (why) *why = s.lossReason;
        return false;
    }
    return true;
}

bool WaylandDisplay::SetGamma(uint32_t global, const std::vector<uint16_t> (&planes)[3],
                              std::string* why) {
    State& s = *state_;
    if (s.display == nullptr || s.lost) {
        if (why) *why = s.lost ? s.lossReason : "not connected to a Wayland compositor";
        return false;
    }
    OutputState* o = s.Find(global);
    if (o == nullptr || o->pending) {
        if (why) *why = "the compositor has no output " + std::to_string(global) + " (any more)";
        return false;
    }
    const std::string name = o->record.name;
    if (o->record.gamma == WaylandGamma::kFailed) {
        if (why) *why = "the gamma control of " + name + " is gone: " + o->record.gammaFailure;
        return false;
    }
    if (o->record.gamma != WaylandGamma::kHeld || o->control == nullptr) {
        if (why) *why = "no gamma control of " + name + " is held";
        return false;
    }
    const uint32_t size = o->record.gammaSize;
    for (const std::vector<uint16_t>& plane : planes) {
        if (plane.size() != size) {
            if (why) {
                *why = "a gamma plane of " + std::to_string(plane.size()) + " entries for " + name +
                       ", whose gamma size is " + std::to_string(size);
            }
            return false;
        }
    }
    const int fd = MakeGammaTableFile(planes, why);
    if (fd < 0) return false;
    // libwayland sends a duplicate of the descriptor; ours is closed at once.
    zwlr_gamma_control_v1_set_gamma(o->control, fd);
    ::close(fd);
    if (!Roundtrip(&s)) {
        if (why) *why = s.lossReason;
        return false;
    }
    o = s.Find(global);
    if (o == nullptr) {
        if (why) *why = "the compositor removed " + name;
        return false;
    }
    if (o->record.gamma != WaylandGamma::kHeld) {
        // Said here, so not again as a change.
        s.changes.erase(std::remove_if(s.changes.begin(), s.changes.end(),
                                       [global](const WaylandChange& c) {
                                           return c.kind == WaylandChangeKind::kGammaFailed &&
                                                  c.global == global;
                                       }),
                        s.changes.end());
        if (why) *why = "the compositor did not take the gamma table of " + name + ": " + o->record.gammaFailure;
        return false;
    }
    SettlePendingOutputs(&s, true);
    return true;
}

bool WaylandDisplay::Release(uint32_t global, std::string* why) {
    State& s = *state_;
    if (s.display == nullptr || s.lost) {
        if (why) *why = s.lost ? s.lossReason : "not connected to a Wayland compositor";
        return false;
    }
    OutputState* o = s.Find(global);
    if (o == nullptr || o->control == nullptr) return true;  // nothing of ours is on it
    DropControl(o);
    o->announced = false;
    o->record.gamma = WaylandGamma::kNotTaken;
    o->record.gammaSize = 0;
    if (!Roundtrip(&s)) {
        if (why) *why = s.lossReason;
        return false;
    }
    return true;
}

int WaylandDisplay::fd() const {
    return state_->display != nullptr ? wl_display_get_fd(state_->display) : -1;
}

void WaylandDisplay::Dispatch(std::vector<WaylandChange>* changes) {
    State& s = *state_;
    if (s.display == nullptr) return;
    if (!s.lost) {
        const WaylandWait wait = DispatchArrived(s.display);
        if (wait != WaylandWait::kAnswered) MarkLost(&s, wait);
    }
    if (!s.lost) SettlePendingOutputs(&s, true);
    changes->insert(changes->end(), s.changes.begin(), s.changes.end());
    s.changes.clear();
    if (s.lost && !s.lossSaid) {
        s.lossSaid = true;
        WaylandChange change;
        change.kind = WaylandChangeKind::kConnectionLost;
        change.reason = s.lossReason;
        changes->push_back(change);
    }
}

bool WaylandDisplay::changesWaiting() const {
    const State& s = *state_;
    if (!s.changes.empty() || (s.lost && !s.lossSaid)) return true;
    for (const auto& o : s.outputs) {
        if (o->pending) return true;
    }
    return false;
}

bool WaylandDisplay::lost() const { return state_->lost; }
const std::string& WaylandDisplay::lossReason() const { return state_->lossReason; }

}  // namespace ambrel_platform
