// The driver interface as a server offers it: the method table a client
// reaches by slot. Slots 3, 26, 43 and 44 carry the display lookup, the ramp
// and the settings block; the others are reserved and answer E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/posix/com_api.h"
#include "platform/posix/win_types.h"

namespace ambrel_platform {

// {F932C038-6484-45CA-8FA1-7C8C279F7AEE}
inline constexpr IID IID_GammaServerInterface = {
    0xF932C038, 0x6484, 0x45CA, {0x8F, 0xA1, 0x7C, 0x8C, 0x27, 0x9F, 0x7A, 0xEE}};

// {1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}: the 56-byte block the settings calls exchange.
inline constexpr GUID kGammaServerSettingsBlock = {
    0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};
inline constexpr int32_t kSettingsBlockSize = 56;
inline constexpr int32_t kSettingsDisplayIdAt = 8;  // int32
inline constexpr int32_t kSettingsLevelAt = 32;     // float32
inline constexpr int32_t kGammaRampBytes = 1536;    // three planes of 256 16-bit entries

struct GammaServerInterface : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR deviceName, int32_t index,
                                                    int32_t* displayId, int32_t* deviceType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved04() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved05() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved06() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved07() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved08() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved09() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved25() = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount,
                                                     BYTE* ramp, int32_t* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved29() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved35() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved38() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved39() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved40() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved41() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved42() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size,
                                                        BYTE* block, int32_t* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size,
                                                         BYTE* block, int32_t* status) = 0;

protected:
    ~GammaServerInterface() = default;
};

}  // namespace ambrel_platform
