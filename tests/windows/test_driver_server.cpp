// An in-process COM server for the driver's interface, registered with
// regsvr32 under the driver's ProgID (threading model Apartment). It answers
// as driver_script.h says and appends every call to the log file.
#include <windows.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gamma_servers/driver_com_interface.h"
#include "windows/driver_script.h"

using ambrel_platform::DriverInterface;
using namespace ambrel_wine;

namespace {

HMODULE module = nullptr;
LONG liveObjects = 0;
LONG locks = 0;

constexpr char kProgId[] = "IgfxExt.CUIExternal";

std::string Hex(const BYTE* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string GuidText(const GUID* g) {
    if (g == nullptr) return "null";
    char text[64];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g->Data1), g->Data2, g->Data3, g->Data4[0],
                  g->Data4[1], g->Data4[2], g->Data4[3], g->Data4[4], g->Data4[5], g->Data4[6],
                  g->Data4[7]);
    return text;
}

// Opened and closed per line, so the log is complete whenever the host reads it.
void Log(const std::string& line) {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(kDriverLogVariable, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class TestDriver final : public DriverInterface {
public:
    TestDriver() {
        InterlockedIncrement(&liveObjects);
        Log("create");
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, ambrel_platform::IID_DriverInterface)) {
            *object = static_cast<DriverInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            Log("destroy");
            InterlockedDecrement(&liveObjects);
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR deviceName, int32_t index, int32_t* displayId,
                                            int32_t* deviceType) override {
        char name[128] = "";
        if (deviceName != nullptr) {
            WideCharToMultiByte(CP_ACP, 0, deviceName, -1, name, sizeof name, nullptr, nullptr);
        }
        Log("3 " + std::string(name) + " " + std::to_string(index));
        if (index > kDisplayIndex) return E_FAIL;
        *displayId = index == kDisplayIndex ? kDisplayId : kOtherDeviceId;
        *deviceType = index == kDisplayIndex ? 2 : 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount, BYTE* ramp,
                                             int32_t* status) override {
        Log("26 " + std::to_string(displayId) + " " + std::to_string(byteCount) + " " +
            Hex(ramp, byteCount > 0 && ramp != nullptr ? static_cast<size_t>(byteCount) : 0));
        *status = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                int32_t* status) override {
        Log("43 " + GuidText(blockId) + " " + std::to_string(size) + " " +
            Hex(block, size == 56 ? 56 : 0));
        *status = 1;
        if (size != 56 || block == nullptr) return E_INVALIDARG;
        int32_t id;
        std::memcpy(&id, block + 8, 4);
        if (id != kDisplayId) return S_OK;  // status 1: not a display this driver knows
        for (int at = 0; at < 56; ++at) {
            if (at < 8 || (at >= 12 && at < 32) || (at >= 36 && at < 52)) block[at] = DriverOwnByte(at);
        }
        std::memcpy(block + 32, &kStaleLevel, 4);
        *status = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                 int32_t* status) override {
        Log("44 " + GuidText(blockId) + " " + std::to_string(size) + " " +
            Hex(block, size == 56 ? 56 : 0));
        *status = 0;
        return S_OK;
    }

#define AMBREL_UNUSED_SLOT(n) \
    HRESULT STDMETHODCALLTYPE Unused##n() override { return Unused(#n); }
    AMBREL_UNUSED_SLOT(04) AMBREL_UNUSED_SLOT(05) AMBREL_UNUSED_SLOT(06) AMBREL_UNUSED_SLOT(07)
    AMBREL_UNUSED_SLOT(08) AMBREL_UNUSED_SLOT(09) AMBREL_UNUSED_SLOT(10) AMBREL_UNUSED_SLOT(11)
    AMBREL_UNUSED_SLOT(12) AMBREL_UNUSED_SLOT(13) AMBREL_UNUSED_SLOT(14) AMBREL_UNUSED_SLOT(15)
    AMBREL_UNUSED_SLOT(16) AMBREL_UNUSED_SLOT(17) AMBREL_UNUSED_SLOT(18) AMBREL_UNUSED_SLOT(19)
    AMBREL_UNUSED_SLOT(20) AMBREL_UNUSED_SLOT(21) AMBREL_UNUSED_SLOT(22) AMBREL_UNUSED_SLOT(23)
    AMBREL_UNUSED_SLOT(24) AMBREL_UNUSED_SLOT(25) AMBREL_UNUSED_SLOT(27) AMBREL_UNUSED_SLOT(28)
    AMBREL_UNUSED_SLOT(29) AMBREL_UNUSED_SLOT(30) AMBREL_UNUSED_SLOT(31) AMBREL_UNUSED_SLOT(32)
    AMBREL_UNUSED_SLOT(33) AMBREL_UNUSED_SLOT(34) AMBREL_UNUSED_SLOT(35) AMBREL_UNUSED_SLOT(36)
    AMBREL_UNUSED_SLOT(37) AMBREL_UNUSED_SLOT(38) AMBREL_UNUSED_SLOT(39) AMBREL_UNUSED_SLOT(40)
    AMBREL_UNUSED_SLOT(41) AMBREL_UNUSED_SLOT(42)
#undef AMBREL_UNUSED_SLOT

private:
    ~TestDriver() = default;
    HRESULT Unused(const char* slot) {
        Log(std::string("unused slot ") + slot);
        return E_NOTIMPL;
    }
    LONG references_ = 1;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        TestDriver* driver = new TestDriver();
        const HRESULT hr = driver->QueryInterface(riid, object);
        driver->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&locks);
        else InterlockedDecrement(&locks);
        return S_OK;
    }
};

Factory factory;

std::string ClsidText() { return GuidText(&kTestDriverClsid); }

bool SetValue(const std::string& key, const char* name, const std::string& value) {
    HKEY handle;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG set = RegSetValueExA(handle, name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return set == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) module = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, kTestDriverClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return liveObjects == 0 && locks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path) return E_FAIL;
    const std::string clsidKey = "CLSID\\" + ClsidText();
    const bool ok = SetValue(clsidKey, nullptr, "Ambrel test driver") &&
                    SetValue(clsidKey + "\\InprocServer32", nullptr, path) &&
                    SetValue(clsidKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
                    SetValue(clsidKey + "\\ProgID", nullptr, kProgId) &&
                    SetValue(kProgId, nullptr, "Ambrel test driver") &&
                    SetValue(std::string(kProgId) + "\\CLSID", nullptr, ClsidText());
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const std::string clsidKey = "CLSID\\" + ClsidText();
    const LONG a = RegDeleteTreeA(HKEY_CLASSES_ROOT, clsidKey.c_str());
    const LONG b = RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
    const bool ok = (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) &&
                    (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND);
    return ok ? S_OK : SELFREG_E_CLASS;
}
