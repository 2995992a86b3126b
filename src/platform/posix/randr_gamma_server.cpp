// The driver interface over RandR: LookupDisplay reports the default screen's
// outputs in RandR order and gives the first connected output with a CRTC
// device type 2 and an identifier (its RandR output id); the settings calls
// answer for that identifier only; WriteGammaRamp puts the ramp on its CRTC.
#include "platform/posix/randr_gamma_server.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/driver_com_interface.h"
#include "platform/posix/x11/crtc_gamma.h"
#include "platform/posix/x11/outputs.h"
#include "platform/posix/x11/session.h"

namespace ambrel_platform {
namespace {

constexpr int32_t kWantedDeviceType = 2;
constexpr int32_t kOtherConnectedType = 1;
constexpr int32_t kDisconnectedType = 0;
constexpr int32_t kStatusDone = 0;
constexpr int32_t kStatusRefused = 1;

std::atomic<long> liveServers{0};

// The preset level each display was last given, for the life of the process:
// the one piece of driver state that outlasts a send.
struct KeptLevels {
    std::mutex lock;
    std::map<std::string, float> levels;
};

KeptLevels& Levels() {
    static KeptLevels kept;
    return kept;
}

#define AMBREL_RESERVED_SLOT(n) \
    HRESULT STDMETHODCALLTYPE Unused##n() override { return E_NOTIMPL; }

class RandrGammaServer final : public DriverInterface {
public:
    RandrGammaServer() { ++liveServers; }

    // Opens the display and takes the outputs as they are now; false when
    // the display cannot be reached.
    bool Connect() {
        try {
            if (!session_.Open(nullptr)) return false;
            outputs_ = ListOutputs(session_);
            target_ = GammaOutputIndex(outputs_);
            return !session_.lost();
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_DriverInterface) {
            *object = static_cast<DriverInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // The device name is not examined: the default screen stands for every one.
    HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR /*deviceName*/, int32_t index,
                                            int32_t* displayId, int32_t* deviceType) override {
        if (displayId == nullptr || deviceType == nullptr) return E_POINTER;
        if (index < 0 || static_cast<size_t>(index) >= outputs_.size()) return E_INVALIDARG;
        const RandrOutput& output = outputs_[static_cast<size_t>(index)];
        if (index == target_) {
            handedOut_ = IdentifierOf(output);
            *displayId = handedOut_;
            *deviceType = kWantedDeviceType;
        } else {
            *displayId = 0;
            *deviceType = output.connected ? kOtherConnectedType : kDisconnectedType;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount, BYTE* ramp,
                                             int32_t* status) override {
        if (status == nullptr) return E_POINTER;
        *status = kStatusRefused;
        if (!Known(displayId) || byteCount != kDriverRampBytes || ramp == nullptr) {
            return E_INVALIDARG;
        }
        uint16_t planes[3][256];
        static_assert(sizeof planes == kDriverRampBytes, "three planes of 256 entries");
        std::memcpy(planes, ramp, sizeof planes);
        if (!WriteCrtcGamma(session_, outputs_[static_cast<size_t>(target_)].crtc, planes)) {
            return E_FAIL;
        }
        *status = kStatusDone;
        return S_OK;
    }

    // Fills in the level the display was last given; the rest of the block
    // goes back as it came.
    HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                int32_t* status) override {
        return Settings(blockId, size, block, status, false);
    }

    HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                 int32_t* status) override {
        return Settings(blockId, size, block, status, true);
    }

    AMBREL_RESERVED_SLOT(04) AMBREL_RESERVED_SLOT(05) AMBREL_RESERVED_SLOT(06)
    AMBREL_RESERVED_SLOT(07) AMBREL_RESERVED_SLOT(08) AMBREL_RESERVED_SLOT(09)
    AMBREL_RESERVED_SLOT(10) AMBREL_RESERVED_SLOT(11) AMBREL_RESERVED_SLOT(12)
    AMBREL_RESERVED_SLOT(13) AMBREL_RESERVED_SLOT(14) AMBREL_RESERVED_SLOT(15)
    AMBREL_RESERVED_SLOT(16) AMBREL_RESERVED_SLOT(17) AMBREL_RESERVED_SLOT(18)
    AMBREL_RESERVED_SLOT(19) AMBREL_RESERVED_SLOT(20) AMBREL_RESERVED_SLOT(21)
    AMBREL_RESERVED_SLOT(22) AMBREL_RESERVED_SLOT(23) AMBREL_RESERVED_SLOT(24)
    AMBREL_RESERVED_SLOT(25) AMBREL_RESERVED_SLOT(27) AMBREL_RESERVED_SLOT(28)
    AMBREL_RESERVED_SLOT(29) AMBREL_RESERVED_SLOT(30) AMBREL_RESERVED_SLOT(31)
    AMBREL_RESERVED_SLOT(32) AMBREL_RESERVED_SLOT(33) AMBREL_RESERVED_SLOT(34)
    AMBREL_RESERVED_SLOT(35) AMBREL_RESERVED_SLOT(36) AMBREL_RESERVED_SLOT(37)
    AMBREL_RESERVED_SLOT(38) AMBREL_RESERVED_SLOT(39) AMBREL_RESERVED_SLOT(40)
    AMBREL_RESERVED_SLOT(41) AMBREL_RESERVED_SLOT(42)

private:
    ~RandrGammaServer() { --liveServers; }

    // RandR ids are 29-bit X resource ids, so they fit and are never 0.
    static int32_t IdentifierOf(const RandrOutput& output) {
        return static_cast<int32_t>(output.id);
    }

    bool Known(int32_t displayId) const { return handedOut_ != 0 && displayId == handedOut_; }

    HRESULT Settings(const GUID* blockId, int32_t size, BYTE* block, int32_t* status, bool write) {
        if (status == nullptr) return E_POINTER;
        *status = kStatusRefused;
        if (blockId == nullptr || *blockId != kDriverSettingsBlockId ||
            size != kDriverSettingsBlockSize || block == nullptr) {
            return E_INVALIDARG;
        }
        int32_t displayId = 0;
        std::memcpy(&displayId, block + kSettingsDisplayIdAt, sizeof displayId);
        if (!Known(displayId)) return S_OK;
        try {
            const std::string key =
                session_.name() + " " + outputs_[static_cast<size_t>(target_)].name;
            KeptLevels& kept = Levels();
            std::lock_guard<std::mutex> guard(kept.lock);
            if (write) {
                float level = 0.0f;
                std::memcpy(&level, block + kSettingsLevelAt, sizeof level);
                kept.levels[key] = level;
            } else {
                const auto found = kept.levels.find(key);
                const float level = found != kept.levels.end() ? found->second : 0.0f;
                std::memcpy(block + kSettingsLevelAt, &level, sizeof level);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        *status = kStatusDone;
        return S_OK;
    }

    std::atomic<ULONG> references_{1};
    XSession session_;
    std::vector<RandrOutput> outputs_;
    int target_ = -1;
    int32_t handedOut_ = 0;
};

#undef AMBREL_RESERVED_SLOT

}  // namespace

HRESULT CreateRandrGammaServer(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    RandrGammaServer* server = new RandrGammaServer();
    if (!server->Connect()) {
        server->Release();
        return E_FAIL;
    }
    const HRESULT result = server->QueryInterface(riid, object);
    server->Release();
    return result;
}

long LiveGammaServerCount() { return liveServers.load(); }

}  // namespace ambrel_platform
