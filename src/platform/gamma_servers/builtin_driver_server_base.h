// What the platform's built-in driver servers (GDI on Windows, RandR on
// Linux) share: IUnknown, the reserved slots, the one display a server hands
// an identifier to, the checks of a ramp and of a settings block, the levels
// kept across sends, and the class factory's last step. A server adds its
// connection, LookupDisplay, WriteGammaRamp and the settings calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/win32.h"

namespace ambrel_platform {

inline constexpr int32_t kWantedDeviceType = 2;
inline constexpr int32_t kStatusDone = 0;
inline constexpr int32_t kStatusRefused = 1;

#define AMBREL_RESERVED_SLOT(n) \
    HRESULT STDMETHODCALLTYPE Unused##n() override { return E_NOTIMPL; }

// The virtual functions added here follow the interface's slots in the
// method table, so a client sees the interface's layout unchanged.
class BuiltInDriverServerBase : public DriverInterface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Takes the displays as they are now: S_OK, or the factory's failure.
    virtual HRESULT Connect() = 0;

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

protected:
    // live counts the server's objects alive, for its leak tests.
    explicit BuiltInDriverServerBase(std::atomic<long>& live);
    virtual ~BuiltInDriverServerBase();

    // The identifier LookupDisplay gives the wanted display (never 0, which
    // it writes for the others); returns it.
    int32_t HandOut(int32_t displayId);
    bool Known(int32_t displayId) const { return handedOut_ != 0 && displayId == handedOut_; }

    // WriteGammaRamp's checks: E_POINTER or E_INVALIDARG, else S_OK with the
    // ramp copied into planes. The status stays refused for the server to set.
    HRESULT OpenGammaRamp(int32_t displayId, int32_t byteCount, const BYTE* ramp,
                          int32_t* status, uint16_t (&planes)[3][256]) const;

    // A settings call's checks: E_POINTER or E_INVALIDARG, else S_OK with
    // *ours telling whether the block names the display handed out. The
    // status stays refused until ExchangeKeptLevel.
    HRESULT OpenSettingsBlock(const GUID* blockId, int32_t size, const BYTE* block,
                              int32_t* status, bool* ours) const;
    // Keeps the block's level for the display (write) or fills in the one
    // it was last given, 0 before any (read); the rest of the block goes
    // back as it came.
    HRESULT ExchangeKeptLevel(BYTE* block, bool write, int32_t* status);
    // Both of the above, for a server that checks nothing more.
    HRESULT ExchangeSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                  int32_t* status, bool write);

    // The wanted display's name among the kept levels; may throw std::bad_alloc.
    virtual std::string LevelKey() const = 0;

private:
    std::atomic<ULONG> references_{1};
    std::atomic<long>& live_;
    int32_t handedOut_ = 0;
};

#undef AMBREL_RESERVED_SLOT

// The class factory's last step: the new object (nullptr when it could not
// be made) connects and is queried for riid; the creation reference goes,
// so an object that fails either is deleted.
HRESULT ConnectAndQuery(BuiltInDriverServerBase* server, REFIID riid, void** object);

}  // namespace ambrel_platform
