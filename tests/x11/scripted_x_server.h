// A small X server inside the test process: the connection setup, the few
// core requests and the RandR 1.5 requests the library and the tool make,
// over a screen the test scripts (its CRTCs, outputs, gamma and _ICC_PROFILE
// properties), and replies that can be made to lie about their own counts.
// It needs no Xorg. Every request it does not know is answered with a
// BadRequest error, so no client ever waits on it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/x11/x11_fixture.h"

namespace ambrel_x11_test {

struct ScriptedCrtc {
    uint32_t id = 0;
    int gammaSize = 256;
    bool refuseGamma = false;   // GetCrtcGamma answered with a BadCrtc error
    int gammaReplySize = -1;    // >= 0: GetCrtcGamma answers a well-formed reply of this many entries
};

struct ScriptedOutput {
    uint32_t id = 0;
    std::string name;           // raw bytes: escapes and invalid UTF-8 allowed
    uint32_t crtc = 0;          // 0: dark
    bool connected = true;
    std::string iccProfile;     // the output's _ICC_PROFILE (8-bit items); empty: none
};

// The one count of one reply kind that a malformed reply claims beyond the
// bytes it carries (its length field stays what the true counts need).
enum class Overclaim {
    kNone,
    kSetupVendor,       // the connection setup's vendor_len
    kGammaSize,         // GetCrtcGamma's size
    kResourcesCrtcs,    // GetScreenResources(Current)'s num_crtcs
    kResourcesOutputs,  // ... num_outputs
    kResourcesModes,    // ... num_modes
    kResourcesNames,    // ... names_len
    kOutputCrtcs,       // GetOutputInfo's num_crtcs
    kOutputModes,       // ... num_modes
    kOutputClones,      // ... num_clones
    kOutputName,        // ... name_len
    kOutputInfoShort,   // GetOutputInfo's reply of 32 bytes, short of its fixed 36
    kOutputIccItems,    // GetOutputProperty(_ICC_PROFILE)'s num_items
    kRootIccItems,      // GetProperty(root, _ICC_PROFILE)'s value_len
};

struct ScriptedScreen {
    std::vector<ScriptedCrtc> crtcs;
    std::vector<ScriptedOutput> outputs;
    uint32_t primary = 0;        // an output id; 0: none
    std::string rootIccProfile;  // the root window's _ICC_PROFILE; empty: none
    // The malformed-reply knob: which count lies, and by how much (in the
    // count's own units) it exceeds what the reply holds.
    Overclaim overclaim = Overclaim::kNone;
    uint32_t overclaimBy = 4096;
    // Non-empty: the connection setup is refused with this reason.
    std::string refuseSetup;
    // Non-empty: only a client presenting this MIT-MAGIC-COOKIE-1 gets in;
    // any other is refused with "Invalid MIT-MAGIC-COOKIE-1 key".
    std::string requiredCookie;
};

class ScriptedXServer {
public:
    ScriptedXServer();
    ~ScriptedXServer();  // stops
    ScriptedXServer(const ScriptedXServer&) = delete;
    ScriptedXServer& operator=(const ScriptedXServer&) = delete;

    // Listens on a display number nothing else uses (its abstract socket and
    // its file socket in /tmp/.X11-unix); false with the reason in why.
    bool Start(const ScriptedScreen& screen, std::string* why);
    void Stop();
    const std::string& name() const { return name_; }  // ":N", for DISPLAY

    // Thread-safe, while clients are connected. A change is announced to the
    // clients that selected RandR's input as a screen change.
    void Change(const std::function<void(ScriptedScreen&)>& change);
    Gamma CrtcGamma(uint32_t crtc) const;  // identity i * 65535 / (size - 1) at start
    void SetCrtcGamma(uint32_t crtc, const Gamma& gamma);  // as another program would write it
    int GammaWrites(uint32_t crtc) const;  // SetCrtcGamma requests that reached that CRTC
    int Connections() const;               // clients that completed the setup

private:
    struct Client;
    void AcceptLoop();
    void Serve(Client* client);
    bool Setup(Client* client);
    bool Answer(Client* client, const std::vector<uint8_t>& request, uint16_t sequence);
    bool AnswerRandr(Client* client, const std::vector<uint8_t>& request, uint16_t sequence);
    void ResetGamma(uint32_t crtc, int size);

    mutable std::mutex mutex_;
    ScriptedScreen screen_;
    std::map<uint32_t, Gamma> gamma_;
    std::map<uint32_t, int> writes_;
    std::map<std::string, uint32_t> atoms_;
    int connections_ = 0;
    std::list<std::unique_ptr<Client>> clients_;

    int listeners_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    int number_ = -1;
    std::string name_;
    std::string socketFile_;
    std::string lockFile_;
};

}  // namespace ambrel_x11_test
