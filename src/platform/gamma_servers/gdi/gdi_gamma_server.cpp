// The driver interface over GDI: LookupDisplay reports the adapters attached
// to the desktop in enumeration order and gives device type 2 and an
// identifier to the one whose monitor the profile search takes the panel's
// identifiers from (else to the primary adapter); the settings calls answer
// for that identifier only, and the read only while the adapter's gamma ramp
// can be read; WriteGammaRamp sets the ramp on the adapter's device context
// and reads it back, because Windows may accept a ramp it does not apply.
#include "platform/gamma_servers/gdi/gdi_gamma_server.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/gamma_servers/builtin_driver_server_base.h"
#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/gamma_servers/gdi/gdi_calls.h"

namespace ambrel_platform {
namespace {

constexpr int32_t kOtherAdapterType = 1;
// Enumeration stops here at the latest, should a system never answer FALSE.
constexpr DWORD kMostDevices = 64;
// The profile search takes its identifiers from fixed positions of the
// device IDs: an ID shorter than these gives none.
constexpr size_t kAdapterIdChars = 12;
constexpr size_t kMonitorIdChars = 15;

std::atomic<long> liveServers{0};

struct Adapter {
    std::wstring deviceName;
    DWORD flags = 0;
    bool givesPanelIds = false;
};

// One entry of the enumeration, terminated in case the system did not.
bool Enumerate(const GdiCalls& gdi, const WCHAR* parent, DWORD index, DISPLAY_DEVICEW& device) {
    std::memset(&device, 0, sizeof device);
    device.cb = sizeof device;
    if (!gdi.enumDisplayDevices(parent, index, &device, 0)) return false;
    device.DeviceName[31] = L'\0';
    device.DeviceID[127] = L'\0';
    return true;
}

// Every adapter in enumeration order; the first one with an active,
// non-mirroring monitor is the one the profile search takes the panel's
// identifiers from, when both IDs are long enough to give them.
std::vector<Adapter> ListAdapters(const GdiCalls& gdi) {
    std::vector<Adapter> adapters;
    bool panelFound = false;
    DISPLAY_DEVICEW adapter;
    for (DWORD a = 0; a < kMostDevices && Enumerate(gdi, nullptr, a, adapter); ++a) {
        Adapter entry;
        entry.deviceName = adapter.DeviceName;
        entry.flags = adapter.StateFlags;
        DISPLAY_DEVICEW monitor;
        for (DWORD m = 0; !panelFound && m < kMostDevices &&
                          Enumerate(gdi, adapter.DeviceName, m, monitor);
             ++m) {
            if ((monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0 ||
                (monitor.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
                continue;
            }
            panelFound = true;
            entry.givesPanelIds = std::wcslen(monitor.DeviceID) >= kMonitorIdChars &&
                                  std::wcslen(adapter.DeviceID) >= kAdapterIdChars;
        }
        adapters.push_back(entry);
    }
    return adapters;
}

// A device context for one adapter, deleted with the scope.
class AdapterDc {
public:
    AdapterDc(const GdiCalls& gdi, const std::wstring& deviceName)
        : gdi_(gdi), dc_(gdi.createDc(deviceName.c_str(), nullptr, nullptr, nullptr)) {}
    ~AdapterDc() {
        if (dc_ != nullptr) gdi_.deleteDc(dc_);
    }
    AdapterDc(const AdapterDc&) = delete;
    AdapterDc& operator=(const AdapterDc&) = delete;
    HDC get() const { return dc_; }

private:
    const GdiCalls& gdi_;
    HDC dc_;
};

class GdiGammaServer final : public BuiltInDriverServerBase {
public:
    GdiGammaServer() : BuiltInDriverServerBase(liveServers), gdi_(ActiveGdiCalls()) {}

    HRESULT Connect() override {
        try {
            const std::vector<Adapter> all = ListAdapters(gdi_);
            int panel = -1;
            int primary = -1;
            for (const Adapter& adapter : all) {
                if ((adapter.flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) continue;
                const int at = static_cast<int>(attached_.size());
                if (adapter.givesPanelIds) panel = at;
                if (primary < 0 && (adapter.flags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
                    primary = at;
                }
                attached_.push_back(adapter.deviceName);
            }
            target_ = panel >= 0 ? panel : primary;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    // The device name is not examined: the adapters are listed by index.
    HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR /*deviceName*/, int32_t index,
                                            int32_t* displayId, int32_t* deviceType) override {
        if (displayId == nullptr || deviceType == nullptr) return E_POINTER;
        if (index < 0 || static_cast<size_t>(index) >= attached_.size()) return E_INVALIDARG;
        if (index == target_) {
            *displayId = HandOut(IdentifierOf(index));
            *deviceType = kWantedDeviceType;
        } else {
            *displayId = 0;
            *deviceType = kOtherAdapterType;
        }
        return S_OK;
    }

    // A refused ramp, and one that reads back with other high bytes than
    // were sent, fail: Windows keeps what bits it keeps below them.
    HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount, BYTE* ramp,
                                             int32_t* status) override {
        WORD sent[3][256];
        const HRESULT opened = OpenGammaRamp(displayId, byteCount, ramp, status, sent);
        if (opened != S_OK) return opened;
        const AdapterDc dc(gdi_, TargetName());
        if (dc.get() == nullptr || !gdi_.setDeviceGammaRamp(dc.get(), sent)) return E_FAIL;
        WORD applied[3][256];
        if (!gdi_.getDeviceGammaRamp(dc.get(), applied)) return E_FAIL;
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                if ((applied[c][i] & 0xFF00) != (sent[c][i] & 0xFF00)) return E_FAIL;
            }
        }
        *status = kStatusDone;
        return S_OK;
    }

    // Fills in the level the adapter was last given, while its ramp can be
    // read.
    HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                int32_t* status) override {
        bool ours = false;
        const HRESULT opened = OpenSettingsBlock(blockId, size, block, status, &ours);
        if (opened != S_OK || !ours) return opened;
        // No usable display (Wine's null driver, a remote session without
        // gamma): the read fails, so nothing is sent.
        WORD current[3][256];
        const AdapterDc dc(gdi_, TargetName());
        if (dc.get() == nullptr || !gdi_.getDeviceGammaRamp(dc.get(), current)) return E_FAIL;
        return ExchangeKeptLevel(block, false, status);
    }

    HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                 int32_t* status) override {
        return ExchangeSettingsBlock(blockId, size, block, status, true);
    }

private:
    ~GdiGammaServer() override = default;

    // Never 0, which the lookup writes for the other adapters.
    static int32_t IdentifierOf(int index) { return index + 1; }

    const std::wstring& TargetName() const { return attached_[static_cast<size_t>(target_)]; }

    // The device name's own bytes, so that no two names share a key.
    std::string LevelKey() const override {
        const std::wstring& name = TargetName();
        return std::string(reinterpret_cast<const char*>(name.data()),
                           name.size() * sizeof(wchar_t));
    }

    const GdiCalls& gdi_;
    std::vector<std::wstring> attached_;  // device names of the adapters on the desktop
    int target_ = -1;
};

}  // namespace

HRESULT CreateGdiGammaServer(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    return ConnectAndQuery(new (std::nothrow) GdiGammaServer(), riid, object);
}

long LiveGdiGammaServerCount() { return liveServers.load(); }

}  // namespace ambrel_platform
