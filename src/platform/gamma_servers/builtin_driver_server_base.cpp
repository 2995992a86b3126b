#include "platform/gamma_servers/builtin_driver_server_base.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace ambrel_platform {
namespace {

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

}  // namespace

BuiltInDriverServerBase::BuiltInDriverServerBase(std::atomic<long>& live) : live_(live) {
    ++live_;
}

BuiltInDriverServerBase::~BuiltInDriverServerBase() { --live_; }

HRESULT STDMETHODCALLTYPE BuiltInDriverServerBase::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_DriverInterface)) {
        *object = static_cast<DriverInterface*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE BuiltInDriverServerBase::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE BuiltInDriverServerBase::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

int32_t BuiltInDriverServerBase::HandOut(int32_t displayId) {
    handedOut_ = displayId;
    return displayId;
}

HRESULT BuiltInDriverServerBase::OpenGammaRamp(int32_t displayId, int32_t byteCount,
                                               const BYTE* ramp, int32_t* status,
                                               uint16_t (&planes)[3][256]) const {
    if (status == nullptr) return E_POINTER;
    *status = kStatusRefused;
    if (!Known(displayId) || byteCount != kDriverRampBytes || ramp == nullptr) {
        return E_INVALIDARG;
    }
    static_assert(sizeof planes == kDriverRampBytes, "three planes of 256 entries");
    std::memcpy(planes, ramp, sizeof planes);
    return S_OK;
}

HRESULT BuiltInDriverServerBase::OpenSettingsBlock(const GUID* blockId, int32_t size,
                                                   const BYTE* block, int32_t* status,
                                                   bool* ours) const {
    *ours = false;
    if (status == nullptr) return E_POINTER;
    *status = kStatusRefused;
    if (blockId == nullptr || !IsEqualGUID(*blockId, kDriverSettingsBlockId) ||
        size != kDriverSettingsBlockSize || block == nullptr) {
        return E_INVALIDARG;
    }
    int32_t displayId = 0;
    std::memcpy(&displayId, block + kSettingsDisplayIdAt, sizeof displayId);
    *ours = Known(displayId);
    return S_OK;
}

HRESULT BuiltInDriverServerBase::ExchangeKeptLevel(BYTE* block, bool write, int32_t* status) {
    try {
        const std::string key = LevelKey();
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

HRESULT BuiltInDriverServerBase::ExchangeSettingsBlock(const GUID* blockId, int32_t size,
                                                       BYTE* block, int32_t* status,
                                                       bool write) {
    bool ours = false;
    const HRESULT opened = OpenSettingsBlock(blockId, size, block, status, &ours);
    if (opened != S_OK || !ours) return opened;
    return ExchangeKeptLevel(block, write, status);
}

HRESULT ConnectAndQuery(BuiltInDriverServerBase* server, REFIID riid, void** object) {
    if (server == nullptr) return E_OUTOFMEMORY;
    HRESULT result = server->Connect();
    if (SUCCEEDED(result)) result = server->QueryInterface(riid, object);
    server->Release();
    return result;
}

}  // namespace ambrel_platform
