// The driver interface over RandR: LookupDisplay reports the default screen's
// outputs in RandR order and gives the first connected output with a CRTC
// device type 2 and an identifier (its RandR output id); the settings calls
// answer for that identifier only; WriteGammaRamp puts the ramp on its CRTC.
#include "platform/gamma_servers/randr/randr_gamma_server.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "platform/gamma_servers/builtin_driver_server_base.h"
#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/outputs.h"
#include "platform/x11/session.h"

namespace ambrel_platform {
namespace {

constexpr int32_t kOtherConnectedType = 1;
constexpr int32_t kDisconnectedType = 0;

std::atomic<long> liveServers{0};

class RandrGammaServer final : public BuiltInDriverServerBase {
public:
    RandrGammaServer() : BuiltInDriverServerBase(liveServers) {}

    // Opens the display and takes the outputs as they are now; E_FAIL when
    // the display cannot be reached.
    HRESULT Connect() override {
        try {
            if (!session_.Open(nullptr)) return E_FAIL;
            outputs_ = ListOutputs(session_);
            target_ = GammaOutputIndex(outputs_);
            return session_.lost() ? E_FAIL : S_OK;
        } catch (const std::bad_alloc&) {
            return E_FAIL;
        }
    }

    // The device name is not examined: the default screen stands for every one.
    HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR /*deviceName*/, int32_t index,
                                            int32_t* displayId, int32_t* deviceType) override {
        if (displayId == nullptr || deviceType == nullptr) return E_POINTER;
        if (index < 0 || static_cast<size_t>(index) >= outputs_.size()) return E_INVALIDARG;
        const RandrOutput& output = outputs_[static_cast<size_t>(index)];
        if (index == target_) {
            *displayId = HandOut(IdentifierOf(output));
            *deviceType = kWantedDeviceType;
        } else {
            *displayId = 0;
            *deviceType = output.connected ? kOtherConnectedType : kDisconnectedType;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount, BYTE* ramp,
                                             int32_t* status) override {
        uint16_t planes[3][256];
        const HRESULT opened = OpenGammaRamp(displayId, byteCount, ramp, status, planes);
        if (opened != S_OK) return opened;
        if (!WriteCrtcGamma(session_, outputs_[static_cast<size_t>(target_)].crtc, planes)) {
            return E_FAIL;
        }
        *status = kStatusDone;
        return S_OK;
    }

    // Fills in the level the display was last given.
    HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                int32_t* status) override {
        return ExchangeSettingsBlock(blockId, size, block, status, false);
    }

    HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                 int32_t* status) override {
        return ExchangeSettingsBlock(blockId, size, block, status, true);
    }

private:
    ~RandrGammaServer() override = default;

    // RandR ids are 29-bit X resource ids, so they fit and are never 0.
    static int32_t IdentifierOf(const RandrOutput& output) {
        return static_cast<int32_t>(output.id);
    }

    // The X display's name and the output's, which name the panel from one
    // connection to the next.
    std::string LevelKey() const override {
        return session_.name() + " " + outputs_[static_cast<size_t>(target_)].name;
    }

    XSession session_;
    std::vector<RandrOutput> outputs_;
    int target_ = -1;
};

}  // namespace

HRESULT CreateRandrGammaServer(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    return ConnectAndQuery(new (std::nothrow) RandrGammaServer(), riid, object);
}

long LiveGammaServerCount() { return liveServers.load(); }

}  // namespace ambrel_platform
