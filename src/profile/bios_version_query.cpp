#include "profile/bios_version_query.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/win32.h"
#include "profile/com_initializer.h"
#include "profile/hresult_check.h"
#include "profile/scoped_com.h"
#include "profile/text_buffers.h"

namespace ambrel {
namespace {

BSTR AllocateArgument(const OLECHAR* text) {
    BSTR copy = SysAllocString(text);
    if (copy == nullptr) CheckHResult("Out of memory.", E_OUTOFMEMORY);
    return copy;
}

// Converts a property value into text; false (text left as it stood) when
// it does not fit, which counts as no BIOS version rather than a cut one.
bool TakeVersionText(BSTR value, char* text) {
    char converted[kBiosTextSize];
    const int written = WideCharToMultiByte(CP_ACP, 0, value, -1, converted,
                                            static_cast<int>(kBiosTextSize), nullptr, nullptr);
    if (written <= 0) return false;
    converted[kBiosTextSize - 1] = '\0';
    char* dot = std::strchr(converted, '.');
    if (dot != nullptr) *dot = '\0';
    std::memcpy(text, converted, kBiosTextSize);
    return true;
}

// Steps that fail quietly: the query, the first object, its property names
// and each property. Declared in release order, last released first.
bool ReadVersionFromQuery(IWbemServices* services, char* text) {
    ScopedInterface<IEnumWbemClassObject> enumerator;
    {
        ScopedBstr language(AllocateArgument(L"WQL"));
        ScopedBstr query(AllocateArgument(L"Select SMBIOSBIOSVersion from Win32_BIOS"));
        const HRESULT hr = services->ExecQuery(language.get(), query.get(),
                                               WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                               enumerator.out());
        if (hr != 0 || !enumerator) return false;
    }
    if (enumerator->Reset() != 0) return false;

    ScopedInterface<IWbemClassObject> object;
    ULONG returned = 0;
    if (enumerator->Next(WBEM_INFINITE, 1, object.out(), &returned) != 0 || !object) return false;

    ScopedSafeArray names;
    if (object->GetNames(nullptr, 0x70, nullptr, names.out()) != 0 || names.get() == nullptr ||
        SafeArrayGetDim(names.get()) != 1) {
        return false;
    }
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(names.get(), 1, &lower)) ||
        FAILED(SafeArrayGetUBound(names.get(), 1, &upper))) {
        return false;
    }

    bool found = false;
    // 64-bit index: an upper bound of LONG's maximum must still end the loop.
    for (int64_t i = lower; i <= upper; ++i) {
        LONG index = static_cast<LONG>(i);
        ScopedVariant value;
        ScopedBstr name;
        if (FAILED(SafeArrayGetElement(names.get(), &index, name.out())) ||
            name.get() == nullptr) {
            continue;
        }
        ScopedBstr copy(SysAllocString(name.get()));
        if (copy.get() == nullptr) continue;
        if (object->Get(copy.get(), 0, value.get(), nullptr, nullptr) != 0) continue;
        if (value.get()->vt != VT_BSTR || value.get()->bstrVal == nullptr) continue;
        found = TakeVersionText(value.get()->bstrVal, text);
    }
    return found;
}

}  // namespace

int QueryBiosVersion(char* text) {
    ComInitializer com;  // left last, after every interface is released

    ScopedInterface<IWbemLocator> locator;
    CheckHResult("Failed to create IWbemLocator object.",
                 CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWbemLocator, reinterpret_cast<LPVOID*>(locator.out())));
    if (!locator) CheckHResult("Failed to create IWbemLocator object.", E_POINTER);

    ScopedInterface<IWbemServices> services;
    {
        ScopedBstr space(AllocateArgument(L"root\\cimv2"));
        CheckHResult("Could not connect.",
                     locator->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                            nullptr, services.out()));
    }
    if (!services) CheckHResult("Could not connect.", E_POINTER);

    std::fputs("Connected to ROOT\\CIMV2 WMI namespace\n", stdout);
    std::fflush(stdout);

    CheckHResult("Could not set proxy blanket",
                 CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                   RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                   EOAC_NONE));

    return ReadVersionFromQuery(services.get(), text) ? 0 : -1;
}

}  // namespace ambrel
