// The graphics driver's COM interface, declared once for its client (the
// driver binding) and its servers (the platform's built-in ones and the
// tests' fakes), as a COM interface's header is shared. Only slots 3, 26, 43
// and 44 carry anything; the placeholders keep those methods at their
// positions in the method table, which is what a real server expects, and a
// server answers them E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace ambrel_platform {

// ProgID under which the driver's server is registered.
inline constexpr wchar_t kDriverProgId[] = L"IgfxExt.CUIExternal";

// {F932C038-6484-45CA-8FA1-7C8C279F7AEE}
inline constexpr IID IID_DriverInterface = {
    0xF932C038, 0x6484, 0x45CA, {0x8F, 0xA1, 0x7C, 0x8C, 0x27, 0x9F, 0x7A, 0xEE}};

// {1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}: the block the settings calls exchange.
inline constexpr GUID kDriverSettingsBlockId = {
    0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};
inline constexpr int32_t kDriverSettingsBlockSize = 56;
inline constexpr int32_t kSettingsDisplayIdAt = 8;  // int32, the display the block is for
inline constexpr int32_t kSettingsLevelAt = 32;     // float32, the preset level
inline constexpr int32_t kDriverRampBytes = 1536;   // three planes of 256 16-bit entries

// Methods follow the COM convention: interface pointer first, HRESULT result.
struct DriverInterface : public IUnknown {
    // slot 3: on success writes the display's identifier and device type
    // (type 2 is a wanted display).
    virtual HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR deviceName, int32_t index,
                                                    int32_t* displayId,
                                                    int32_t* deviceType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused04() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused05() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused06() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused07() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused08() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused09() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused25() = 0;
    // slot 26: applies a ramp of byteCount bytes (three planes of 256 16-bit
    // entries) to the display.
    virtual HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount,
                                                     BYTE* ramp, int32_t* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused29() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused35() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused38() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused39() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused40() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused41() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused42() = 0;
    // slot 43: fills the settings block for the display named in it; success
    // is a non-negative HRESULT together with status 0.
    virtual HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size,
                                                        BYTE* block, int32_t* status) = 0;
    // slot 44: takes the settings block back.
    virtual HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size,
                                                         BYTE* block, int32_t* status) = 0;

protected:
    ~DriverInterface() = default;  // released, never deleted, by its clients
};

}  // namespace ambrel_platform
