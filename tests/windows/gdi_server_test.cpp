// The GDI gamma server against a fake GDI (the server's table of calls
// swapped for the fakes here), for what Wine cannot show: a ramp that
// SetDeviceGammaRamp accepts but does not apply, a refused ramp, a display
// whose ramp cannot be read, and two adapters. Built for Windows from the
// library's internal objects and run under Wine; no driver server may be
// registered under the driver's ProgID while it runs.
//   ambrel_gdi_server_test
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "colorimetry/ramp_resample.h"
#include "driver/driver_ramp.h"
#include "platform/gamma_servers/builtin_driver_server.h"
#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/gamma_servers/gdi/gdi_calls.h"
#include "platform/gamma_servers/gdi/gdi_gamma_server.h"
#include "support/reserved_slots.h"

using namespace ambrel_platform;

namespace {

int failures = 0;
std::string currentCase;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL %s: %s\n", currentCase.c_str(), what.c_str());
    ++failures;
}

// ------------------------------------------------------------ the fake GDI

struct FakeMonitor {
    std::wstring deviceId;
    DWORD flags;
};

struct FakeAdapter {
    std::wstring deviceName;
    std::wstring deviceId;
    DWORD flags;
    std::vector<FakeMonitor> monitors;
    WORD ramp[3][256];  // what the adapter shows
};

enum class SetAnswer { Applies, KeepsEightBits, TrueButIgnores, Refuses };

struct FakeGdi {
    std::vector<FakeAdapter> adapters;
    SetAnswer set = SetAnswer::Applies;
    bool getFails = false;
    int sets = 0;
    std::vector<std::wstring> dcNames;  // the adapter of each DC created
};
FakeGdi gdi;
int openDcs = 0;  // over all cases

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_PRIMARY_DEVICE;
constexpr DWORD kActive = DISPLAY_DEVICE_ACTIVE;
constexpr DWORD kMirroring = DISPLAY_DEVICE_MIRRORING_DRIVER;
const wchar_t kAdapterId[] = L"PCI\\VEN_8086&DEV_9A49&SUBSYS_22128086&REV_01";
const wchar_t kMonitorId[] = L"MONITOR\\BOE0A1F\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";

void Fill(WORD (&ramp)[3][256], WORD (*entry)(int channel, int i)) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) ramp[c][i] = entry(c, i);
    }
}
WORD Identity(int, int i) { return static_cast<WORD>(i * 256); }
// What a panel shows before the send: no preset makes it.
WORD Before(int c, int i) { return static_cast<WORD>(i * 255 + c * 7); }

FakeAdapter Adapter(const wchar_t* name, DWORD flags, std::vector<FakeMonitor> monitors) {
    FakeAdapter a;
    a.deviceName = name;
    a.deviceId = kAdapterId;
    a.flags = flags;
    a.monitors = std::move(monitors);
    Fill(a.ramp, Before);
    return a;
}

FakeAdapter* ByDc(HDC dc) {
    const size_t at = reinterpret_cast<size_t>(dc) - 1;
    return at < gdi.adapters.size() ? &gdi.adapters[at] : nullptr;
}

void Copy(const std::wstring& from, WCHAR* to, size_t capacity) {
    std::wcsncpy(to, from.c_str(), capacity - 1);
    to[capacity - 1] = L'\0';
}

BOOL WINAPI FakeEnum(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW info, DWORD) {
    if (info == nullptr || info->cb != sizeof(DISPLAY_DEVICEW)) return FALSE;
    if (device == nullptr) {
        if (index >= gdi.adapters.size()) return FALSE;
        const FakeAdapter& a = gdi.adapters[index];
        Copy(a.deviceName, info->DeviceName, 32);
        Copy(a.deviceId, info->DeviceID, 128);
        info->StateFlags = a.flags;
        return TRUE;
    }
    for (const FakeAdapter& a : gdi.adapters) {
        if (a.deviceName != device) continue;
        if (index >= a.monitors.size()) return FALSE;
        Copy(a.deviceName + L"\\Monitor" + std::to_wstring(index), info->DeviceName, 32);
        Copy(a.monitors[index].deviceId, info->DeviceID, 128);
        info->StateFlags = a.monitors[index].flags;
        return TRUE;
    }
    return FALSE;
}

HDC WINAPI FakeCreateDc(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW*) {
    const wchar_t* name = device != nullptr ? device : driver;
    for (size_t i = 0; name != nullptr && i < gdi.adapters.size(); ++i) {
        if (gdi.adapters[i].deviceName == name) {
            ++openDcs;
            gdi.dcNames.push_back(name);
            return reinterpret_cast<HDC>(i + 1);
        }
    }
    return nullptr;
}

BOOL WINAPI FakeDeleteDc(HDC dc) {
    if (ByDc(dc) == nullptr) return FALSE;
    --openDcs;
    return TRUE;
}

BOOL WINAPI FakeGetRamp(HDC dc, LPVOID ramp) {
    FakeAdapter* a = ByDc(dc);
    if (a == nullptr || ramp == nullptr || gdi.getFails) return FALSE;
    std::memcpy(ramp, a->ramp, sizeof a->ramp);
    return TRUE;
}

BOOL WINAPI FakeSetRamp(HDC dc, LPVOID ramp) {
    FakeAdapter* a = ByDc(dc);
    if (a == nullptr || ramp == nullptr) return FALSE;
    ++gdi.sets;
    const WORD* in = static_cast<const WORD*>(ramp);
    switch (gdi.set) {
        case SetAnswer::Refuses: return FALSE;
        case SetAnswer::TrueButIgnores: return TRUE;
        case SetAnswer::Applies:
            std::memcpy(a->ramp, in, sizeof a->ramp);
            return TRUE;
        case SetAnswer::KeepsEightBits:
            for (int k = 0; k < 3 * 256; ++k) a->ramp[k / 256][k % 256] = static_cast<WORD>((in[k] >> 8) * 257);
            return TRUE;
    }
    return FALSE;
}

void UseFakes() {
    GdiCalls fakes;
    fakes.enumDisplayDevices = FakeEnum;
    fakes.createDc = FakeCreateDc;
    fakes.deleteDc = FakeDeleteDc;
    fakes.getDeviceGammaRamp = FakeGetRamp;
    fakes.setDeviceGammaRamp = FakeSetRamp;
    ActiveGdiCalls() = fakes;
}

// One laptop panel on one adapter.
void OnePanel() {
    gdi = FakeGdi();
    gdi.adapters.push_back(Adapter(L"\\\\.\\DISPLAY1", kAttached | kPrimary, {{kMonitorId, kActive}}));
}

// ---------------------------------------------------------- the server

struct Server {
    Server() {
        void* object = nullptr;
        result = CreateBuiltInDriverServer(IID_DriverInterface, &object);
        driver = static_cast<DriverInterface*>(object);
    }
    ~Server() {
        if (driver != nullptr) driver->Release();
    }
    // The identifier handed out for type 2, and at which index; -1 when none.
    int Wanted(int32_t* id) {
        BSTR name = SysAllocString(L"\\\\.\\Display1");
        int found = -1;
        for (int32_t index = 0; index < 8 && found < 0; ++index) {
            int32_t type = 0;
            if (SUCCEEDED(driver->LookupDisplay(name, index, id, &type)) && type == 2) found = index;
        }
        SysFreeString(name);
        return found;
    }
    HRESULT result;
    DriverInterface* driver = nullptr;
};

struct Block {
    BYTE bytes[56] = {};
    explicit Block(int32_t id, float level = 0.0f) {
        std::memcpy(bytes + 8, &id, 4);
        std::memcpy(bytes + 32, &level, 4);
    }
    float Level() const {
        float v;
        std::memcpy(&v, bytes + 32, 4);
        return v;
    }
};

// The ramp of a warm preset as the driver path sends it: entries cut to their high byte.
void Warm(WORD (&ramp)[3][256]) {
    Fill(ramp, [](int c, int i) {
        const double gain[3] = {1.0, 0.8471, 0.6632};
        return static_cast<WORD>(static_cast<int>(i * 256 * gain[c]) & 0xFF00);
    });
}

bool Shows(const FakeAdapter& a, const WORD (&ramp)[3][256], bool eightBits) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const WORD want = eightBits ? static_cast<WORD>((ramp[c][i] >> 8) * 257) : ramp[c][i];
            if (a.ramp[c][i] != want) return false;
        }
    }
    return true;
}

// ------------------------------------------------------------- the cases

// Which adapter gets type 2: the one whose monitor gives the profile search
// its identifiers (the first active, non-mirroring monitor of the walk),
// else the primary; only adapters on the desktop are listed.
void TheWantedAdapter() {
    const wchar_t kShortId[] = L"MONITOR\\AB";
    struct Case {
        const char* name;
        std::vector<FakeAdapter> adapters;
        int wantedIndex;       // LookupDisplay's index of type 2, -1 none
        const wchar_t* device;  // the adapter the settings read opens
    };
    const Case cases[] = {
        {"panel on the second adapter",
         {Adapter(L"\\\\.\\DISPLAY1", kAttached | kPrimary, {{kMonitorId, 0}}),
          Adapter(L"\\\\.\\DISPLAY2", kAttached, {{kMonitorId, kActive}})},
         1, L"\\\\.\\DISPLAY2"},
        {"a mirroring monitor passed over",
         {Adapter(L"\\\\.\\DISPLAY1", kAttached, {{kMonitorId, kActive | kMirroring}}),
          Adapter(L"\\\\.\\DISPLAY2", kAttached | kPrimary, {{kMonitorId, kActive}})},
         1, L"\\\\.\\DISPLAY2"},
        {"the first panel found wins",
         {Adapter(L"\\\\.\\DISPLAY1", kAttached, {{kMonitorId, kActive}}),
          Adapter(L"\\\\.\\DISPLAY2", kAttached | kPrimary, {{kMonitorId, kActive}})},
         0, L"\\\\.\\DISPLAY1"},
        {"panel adapter off the desktop: the primary",
         {Adapter(L"\\\\.\\DISPLAY1", 0, {{kMonitorId, kActive}}),
          Adapter(L"\\\\.\\DISPLAY2", kAttached, {}),
          Adapter(L"\\\\.\\DISPLAY3", kAttached | kPrimary, {})},
         1, L"\\\\.\\DISPLAY3"},
        {"a monitor ID too short for identifiers: the primary",
         {Adapter(L"\\\\.\\DISPLAY1", kAttached, {{kShortId, kActive}}),
          Adapter(L"\\\\.\\DISPLAY2", kAttached | kPrimary, {})},
         1, L"\\\\.\\DISPLAY2"},
        {"no adapter on the desktop", {Adapter(L"\\\\.\\DISPLAY1", 0, {{kMonitorId, kActive}})}, -1,
         nullptr},
    };
    for (const Case& k : cases) {
        currentCase = std::string("wanted adapter, ") + k.name;
        gdi = FakeGdi();
        gdi.adapters = k.adapters;
        Server s;
        Check(SUCCEEDED(s.result) && s.driver != nullptr, "the server was not created");
        if (s.driver == nullptr) continue;
        int32_t id = 0;
        const int index = s.Wanted(&id);
        Check(index == k.wantedIndex, "type 2 at index " + std::to_string(index));
        if (k.device == nullptr) continue;
        Check(id != 0, "identifier 0 handed out");
        Block block(id);
        int32_t status = -1;
        gdi.dcNames.clear();
        const HRESULT read = s.driver->ReadSettingsBlock(&kDriverSettingsBlockId, 56, block.bytes, &status);
        Check(SUCCEEDED(read) && status == 0, "settings read refused, status " + std::to_string(status));
        Check(gdi.dcNames.size() == 1 && gdi.dcNames[0] == k.device, "the read opened another adapter");
        WORD ramp[3][256];
        Warm(ramp);
        s.driver->WriteGammaRamp(id, 1536, reinterpret_cast<BYTE*>(ramp), &status);
        for (const FakeAdapter& a : gdi.adapters) {
            Check(Shows(a, ramp, false) == (a.deviceName == k.device),
                  "the ramp is on the wrong adapter");
        }
    }
}

// WriteGammaRamp's status says whether the screen shows what was sent: only
// the high bytes count, which are all the driver path sends.
void TheRampIsReadBack() {
    struct Case {
        const char* name;
        SetAnswer answer;
        int32_t status;
    };
    const Case cases[] = {
        {"applied", SetAnswer::Applies, 0},
        {"applied with 8 bits kept", SetAnswer::KeepsEightBits, 0},
        {"TRUE but nothing applied", SetAnswer::TrueButIgnores, 1},
        {"refused", SetAnswer::Refuses, 1},
    };
    for (const Case& k : cases) {
        currentCase = std::string("read back, ") + k.name;
        OnePanel();
        gdi.set = k.answer;
        Server s;
        int32_t id = 0;
        if (s.driver == nullptr || s.Wanted(&id) != 0) {
            Check(false, "no wanted display");
            continue;
        }
        WORD ramp[3][256];
        Warm(ramp);
        int32_t status = -1;
        const HRESULT hr = s.driver->WriteGammaRamp(id, 1536, reinterpret_cast<BYTE*>(ramp), &status);
        Check(status == k.status, "status " + std::to_string(status));
        Check(SUCCEEDED(hr) == (k.status == 0), "HRESULT disagrees with the status");
        Check(gdi.sets == 1, "SetDeviceGammaRamp called " + std::to_string(gdi.sets) + " times");
        // An identifier not handed out, a wrong size: refused before GDI is asked.
        status = -1;
        Check(FAILED(s.driver->WriteGammaRamp(id + 1, 1536, reinterpret_cast<BYTE*>(ramp), &status)) &&
                  status == 1, "a ramp for another identifier was taken");
        Check(FAILED(s.driver->WriteGammaRamp(id, 1535, reinterpret_cast<BYTE*>(ramp), &status)) &&
                  status == 1, "a ramp of 1535 bytes was taken");
        Check(gdi.sets == 1, "GDI was asked for a refused request");
    }
}

// IUnknown and the reserved slots: references counted, the object gone with
// the last Release, and no object left by a factory asked for another IID.
void AnswersIUnknownAndTheReservedSlots() {
    currentCase = "IUnknown";
    OnePanel();
    const IID otherIid = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* object = reinterpret_cast<void*>(1);
    Check(CreateBuiltInDriverServer(otherIid, &object) == E_NOINTERFACE && object == nullptr,
          "the factory answered an IID it does not offer");
    Check(LiveGdiGammaServerCount() == 0, "the refused object stayed alive");
    if (CreateBuiltInDriverServer(IID_IUnknown, &object) != S_OK || object == nullptr) {
        Check(false, "no object for IUnknown");
        return;
    }
    DriverInterface* driver = static_cast<DriverInterface*>(static_cast<IUnknown*>(object));
    void* again = nullptr;
    Check(driver->QueryInterface(IID_DriverInterface, &again) == S_OK && again == object,
          "the driver interface is another object");
    Check(driver->QueryInterface(IID_IUnknown, &again) == S_OK, "IUnknown refused");
    Check(driver->QueryInterface(otherIid, &again) == E_NOINTERFACE && again == nullptr,
          "another IID answered");
    Check(driver->QueryInterface(otherIid, nullptr) == E_POINTER, "no E_POINTER for nullptr");
    Check(driver->AddRef() == 4, "AddRef did not count the three references held");

    for (const ambrel_test::DriverSlot slot : ambrel_test::kReservedDriverSlots) {
        Check((driver->*slot)() == E_NOTIMPL, "a reserved slot answered other than E_NOTIMPL");
    }

    for (ULONG left = 3; left > 0; --left) {
        Check(driver->Release() == left, "Release miscounted");
        Check(LiveGdiGammaServerCount() == 1, "the object went before its last Release");
    }
    Check(driver->Release() == 0, "the last Release left references");
    Check(LiveGdiGammaServerCount() == 0, "the object outlived its last Release");
}

// Through the library's driver binding, with nothing under the driver's ProgID.
void SendsThroughTheBinding() {
    currentCase = "binding";
    OnePanel();
    gdi.set = SetAnswer::KeepsEightBits;
    ColorRamp identity;
    ambrel::FillIdentityRamp(identity);
    Check(ambrel::SendDriverRamp(identity, -10) == 0, "a send to a panel failed");
    WORD sent[3][256];
    Fill(sent, Identity);
    Check(Shows(gdi.adapters[0], sent, true), "the panel does not show the identity");

    // The level is kept for the adapter from one send to the next.
    {
        Server s;
        int32_t id = 0;
        if (s.driver != nullptr && s.Wanted(&id) == 0) {
            Block block(id, 99.0f);
            int32_t status = -1;
            s.driver->ReadSettingsBlock(&kDriverSettingsBlockId, 56, block.bytes, &status);
            Check(status == 0 && block.Level() == -10.0f, "the level sent is not kept");
        } else {
            Check(false, "no wanted display");
        }
    }

    // No usable display (the ramp cannot be read): -11 and nothing set.
    currentCase = "binding, unreadable ramp";
    OnePanel();
    gdi.getFails = true;
    Check(ambrel::SendDriverRamp(identity, 0) == -11, "a send without a usable display gave 0");
    Check(gdi.sets == 0, "a ramp was set without a usable display");

    // Windows applying nothing is not the host's failure: the send counts as made.
    currentCase = "binding, TRUE but nothing applied";
    OnePanel();
    gdi.set = SetAnswer::TrueButIgnores;
    Check(ambrel::SendDriverRamp(identity, 0) == 0, "the ramp write's failure reached the host");
    Check(gdi.sets == 1, "the ramp was not sent once");

    currentCase = "binding, no display adapter";
    gdi = FakeGdi();
    Check(ambrel::SendDriverRamp(identity, 0) == -11, "a send without any adapter gave 0");
}

}  // namespace

int main() {
    UseFakes();
    TheWantedAdapter();
    TheRampIsReadBack();
    AnswersIUnknownAndTheReservedSlots();
    SendsThroughTheBinding();
    currentCase = "released";
    Check(openDcs == 0, std::to_string(openDcs) + " device contexts left open");
    Check(LiveGdiGammaServerCount() == 0, "server objects left alive");
    ActiveGdiCalls() = SystemGdiCalls();
    std::fprintf(stderr, "gdi server: %s\n", failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
