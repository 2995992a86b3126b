// COM apartments, the class registry and BSTR for the POSIX build.
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <new>
#include <vector>

#include "platform/posix/class_registry.h"
#include "platform/posix/com_api.h"
#include "platform/thread_storage.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace ambrel_platform {
namespace {

struct Apartment {
    int depth = 0;
    DWORD model = 0;
};
AMBREL_STATIC_TLS thread_local Apartment apartment;

struct RegisteredClass {
    CLSID clsid;
    std::wstring progId;
    ClassFactory factory;
};

struct Registry {
    std::mutex lock;
    std::vector<RegisteredClass> classes;
    bool builtInsAdded = false;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Built-in classes register lazily so that static construction stays trivial.
// When memory runs out on the way they are tried again at the next call
// (registering a class twice replaces it), and this call throws.
void EnsureBuiltIns() {
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.builtInsAdded) return;
        r.builtInsAdded = true;  // RegisterClass comes back here
    }
    try {
        RegisterBuiltInClasses();
    } catch (...) {
        std::lock_guard<std::mutex> guard(r.lock);
        r.builtInsAdded = false;
        throw;
    }
}

std::atomic<long> liveBstrs{0};

}  // namespace

void RegisterClass(const CLSID& clsid, const std::wstring& progId, ClassFactory factory) {
    EnsureBuiltIns();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!progId.empty()) {
        for (RegisteredClass& c : r.classes) {
            if (c.clsid != clsid && c.progId == progId) c.progId.clear();
        }
    }
    for (RegisteredClass& c : r.classes) {
        if (c.clsid == clsid) {
            c.progId = progId;
            c.factory = std::move(factory);
            return;
        }
    }
    r.classes.push_back(RegisteredClass{clsid, progId, std::move(factory)});
}

void UnregisterClass(const CLSID& clsid) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.classes.begin(); it != r.classes.end(); ++it) {
        if (it->clsid == clsid) {
            r.classes.erase(it);
            return;
        }
    }
}

void ResetClassRegistry() {
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.classes.clear();
        r.builtInsAdded = false;
    }
    EnsureBuiltIns();
}

int ComInitDepth() { return apartment.depth; }

long LiveBstrCount() { return liveBstrs.load(); }

}  // namespace ambrel_platform

using namespace ambrel_platform;

HRESULT WINAPI CoInitializeEx(LPVOID /*reserved*/, DWORD coInit) {
    const DWORD model = (coInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED
                                                             : COINIT_MULTITHREADED;
    if (apartment.depth == 0) {
        apartment.model = model;
        apartment.depth = 1;
        return S_OK;
    }
    if (apartment.model != model) return RPC_E_CHANGED_MODE;
    ++apartment.depth;
    return S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize() {
    if (apartment.depth > 0) --apartment.depth;
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
    if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
    try {
        EnsureBuiltIns();
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const RegisteredClass& c : r.classes) {
            if (!c.progId.empty() && c.progId == progId) {
                *clsid = c.clsid;
                return S_OK;
            }
        }
    } catch (...) {
        return E_OUTOFMEMORY;  // the built-in classes could not be registered
    }
    return CO_E_CLASSSTRING;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext,
                                REFIID riid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (apartment.depth == 0) return CO_E_NOTINITIALIZED;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Every class here is in-process.
    if ((clsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    ClassFactory factory;
    try {
        EnsureBuiltIns();
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const RegisteredClass& c : r.classes) {
            if (c.clsid == clsid) {
                factory = c.factory;
                break;
            }
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!factory) return REGDB_E_CLASSNOTREG;
    try {
        return factory(riid, object);
    } catch (const std::bad_alloc&) {
        *object = nullptr;
        return E_OUTOFMEMORY;
    } catch (...) {
        *object = nullptr;
        return E_FAIL;
    }
}

// A BSTR is preceded by its length in bytes, as on Windows.
BSTR WINAPI SysAllocString(const OLECHAR* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::wcslen(text);
    void* block = std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(OLECHAR));
    if (block == nullptr) return nullptr;
    *static_cast<uint32_t*>(block) = static_cast<uint32_t>(length * sizeof(OLECHAR));
    BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(uint32_t));
    std::wmemcpy(result, text, length + 1);
    ++liveBstrs;
    return result;
}

void WINAPI SysFreeString(BSTR text) {
    if (text == nullptr) return;
    --liveBstrs;
    std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

UINT WINAPI SysStringLen(BSTR text) {
    if (text == nullptr) return 0;
    const uint32_t bytes = *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
    return bytes / sizeof(OLECHAR);
}
