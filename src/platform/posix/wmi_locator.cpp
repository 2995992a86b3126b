// WMI for the POSIX build: IWbemLocator, the root\cimv2 services (which also
// act as their own proxy for CoSetProxyBlanket), a forward enumerator and the
// Win32_BIOS instance, with the result codes WMI gives for the same requests.
#include "platform/posix/wmi_locator.h"

#include <atomic>
#include <cwctype>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/com_api.h"
#include "platform/posix/oleaut_api.h"
#include "platform/posix/sysfs_files.h"
#include "platform/posix/sysfs_root.h"
#include "platform/posix/wbem_api.h"

const CLSID CLSID_WbemLocator = {0x4590F811, 0x1D3A, 0x11D0,
                                 {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemLocator = {0xDC12A687, 0x737F, 0x11CF,
                              {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemServices = {0x9556DC99, 0x828C, 0x11CF,
                               {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
const IID IID_IEnumWbemClassObject = {0x027947E1, 0xD731, 0x11CE,
                                      {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IWbemClassObject = {0xDC12A681, 0x737F, 0x11CF,
                                  {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

#define WBEM_E_OUT_OF_MEMORY ((HRESULT)0x80041006u)
#define CIM_STRING 8

namespace ambrel_platform {
namespace {

std::atomic<long> liveObjects{0};

// Reference counting as COM does it; the object deletes itself at zero.
class RefCount {
public:
    RefCount() { ++liveObjects; }
    ~RefCount() { --liveObjects; }
    ULONG Up() { return ++count_; }
    ULONG Down() { return --count_; }

private:
    std::atomic<ULONG> count_{1};
};

// IUnknown of an object that offers one interface besides IUnknown; it
// deletes itself when the last reference goes.
template <typename Interface>
class SingleInterfaceObject : public Interface {
public:
    explicit SingleInterfaceObject(const IID& iid) : iid_(iid) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == iid_) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Up(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = refs_.Down();
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~SingleInterfaceObject() = default;

private:
    const IID& iid_;
    RefCount refs_;
};

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

std::wstring Trim(const std::wstring& text) {
    size_t start = 0, end = text.size();
    while (start < end && std::iswspace(text[start])) ++start;
    while (end > start && std::iswspace(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// DMI texts are bytes; each becomes the character of the same value, which
// the ANSI conversion turns back into the same byte.
std::wstring WidenBytes(const std::string& text) {
    std::wstring wide;
    for (unsigned char c : text) wide.push_back(wchar_t(c));
    return wide;
}

struct Property {
    std::wstring name;
    bool hasValue = false;  // a DMI attribute that cannot be read is NULL
    std::wstring value;
    bool system = false;
};

// Win32_BIOS properties this layer knows, and the DMI attribute behind each.
struct BiosSource {
    const wchar_t* property;
    const char* attribute;
};
const BiosSource kBiosSources[] = {
    {L"SMBIOSBIOSVersion", "bios_version"},
    {L"Manufacturer", "bios_vendor"},
};

// ------------------------------------------------------------ class object

class ClassObject final : public SingleInterfaceObject<IWbemClassObject> {
public:
    explicit ClassObject(std::vector<Property> properties)
        : SingleInterfaceObject(IID_IWbemClassObject), properties_(std::move(properties)) {}

    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG /*flags*/, VARIANT* value, CIMTYPE* type,
                                  LONG* flavor) override {
        try {
            return Find(name, value, type, flavor);
        } catch (const std::bad_alloc&) {
            return WBEM_E_OUT_OF_MEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR qualifierName, LONG flags,
                                       VARIANT* /*qualifierValue*/, SAFEARRAY** names) override {
        if (names == nullptr) return WBEM_E_INVALID_PARAMETER;
        *names = nullptr;
        try {
            return ListNames(qualifierName, flags, names);
        } catch (const std::bad_alloc&) {
            return WBEM_E_OUT_OF_MEMORY;
        }
    }

private:
    ~ClassObject() = default;

    HRESULT Find(LPCWSTR name, VARIANT* value, CIMTYPE* type, LONG* flavor) {
        if (name == nullptr) return WBEM_E_INVALID_PARAMETER;
        const std::wstring wanted = name;
        for (const Property& p : properties_) {
            if (!SameTextIgnoringCase(p.name, wanted)) continue;
            if (value != nullptr) {
                if (p.hasValue) {
                    BSTR text = SysAllocString(p.value.c_str());
                    if (text == nullptr) return WBEM_E_OUT_OF_MEMORY;
                    value->vt = VT_BSTR;
                    value->bstrVal = text;
                } else {
                    value->vt = VT_NULL;
                }
            }
            if (type != nullptr) *type = CIM_STRING;
            if (flavor != nullptr) *flavor = 0;
            return WBEM_S_NO_ERROR;
        }
        return WBEM_E_NOT_FOUND;
    }

    // The condition part of flags picks system (__CLASS) or non-system names;
    // NONSYSTEM_ONLY wins when both groups are asked for. No property here
    // carries a qualifier, so a qualifier filter matches none.
    HRESULT ListNames(LPCWSTR qualifierName, LONG flags, SAFEARRAY** names) {
        const LONG condition = flags & 0x70;
        std::vector<const Property*> chosen;
        if (qualifierName == nullptr) {
            for (const Property& p : properties_) {
                if ((condition & WBEM_FLAG_NONSYSTEM_ONLY) && p.system) continue;
                if (condition == WBEM_FLAG_SYSTEM_ONLY && !p.system) continue;
                chosen.push_back(&p);
            }
        }
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(chosen.size()));
        if (array == nullptr) return WBEM_E_OUT_OF_MEMORY;
        for (LONG i = 0; i < LONG(chosen.size()); ++i) {
            BSTR text = SysAllocString(chosen[size_t(i)]->name.c_str());
            const HRESULT put = (text == nullptr) ? E_OUTOFMEMORY
                                                  : SafeArrayPutElement(array, &i, text);
            SysFreeString(text);
            if (FAILED(put)) {
                SafeArrayDestroy(array);
                return WBEM_E_OUT_OF_MEMORY;
            }
        }
        *names = array;
        return WBEM_S_NO_ERROR;
    }

    std::vector<Property> properties_;
};

// ------------------------------------------------------------ enumerator

class Enumerator final : public SingleInterfaceObject<IEnumWbemClassObject> {
public:
    explicit Enumerator(std::vector<IWbemClassObject*> objects)
        : SingleInterfaceObject(IID_IEnumWbemClassObject), objects_(std::move(objects)) {}

    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return WBEM_S_NO_ERROR;
    }

    HRESULT STDMETHODCALLTYPE Next(LONG /*timeout*/, ULONG count, IWbemClassObject** objects,
                                   ULONG* returned) override {
        if (objects == nullptr || returned == nullptr) return WBEM_E_INVALID_PARAMETER;
        ULONG given = 0;
        while (given < count && position_ < objects_.size()) {
            objects[given] = objects_[position_++];
            objects[given]->AddRef();
            ++given;
        }
        *returned = given;
        return given == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    ~Enumerator() {
        for (IWbemClassObject* o : objects_) o->Release();
    }
    std::vector<IWbemClassObject*> objects_;
    size_t position_ = 0;
};

// ------------------------------------------------------------ services

// "SELECT a, b FROM Class" or "SELECT * FROM Class"; false for anything else.
bool ParseSelect(const std::wstring& query, std::vector<std::wstring>* properties,
                 std::wstring* className) {
    const std::wstring text = Trim(query);
    if (text.size() < 7 || !SameTextIgnoringCase(text.substr(0, 6), L"select") ||
        !std::iswspace(text[6])) {
        return false;
    }
    size_t from = std::wstring::npos;
    for (size_t i = 6; i + 6 <= text.size(); ++i) {
        if (std::iswspace(text[i]) && SameTextIgnoringCase(text.substr(i + 1, 4), L"from") &&
            i + 5 < text.size() && std::iswspace(text[i + 5])) {
            from = i;
        }
    }
    if (from == std::wstring::npos) return false;
    *className = Trim(text.substr(from + 5));
    if (className->empty()) return false;
    for (wchar_t c : *className) {
        if (!(std::iswalnum(c) || c == L'_')) return false;
    }
    const std::wstring list = Trim(text.substr(6, from - 6));
    properties->clear();
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(L',', start);
        const std::wstring item =
            Trim(list.substr(start, comma == std::wstring::npos ? std::wstring::npos
                                                                : comma - start));
        if (item.empty()) return false;
        properties->push_back(item);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return !properties->empty();
}

Property ReadBiosProperty(const BiosSource& source) {
    Property p;
    p.name = source.property;
    std::string text;
    if (ReadSysfsLine(SysfsRoot() + "/class/dmi/id/" + source.attribute, &text)) {
        p.hasValue = true;
        p.value = WidenBytes(text);
    }
    return p;
}

class Services final : public IWbemServices, public IClientSecurity {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IWbemServices) {
            *object = static_cast<IWbemServices*>(this);
        } else if (riid == IID_IClientSecurity) {
            *object = static_cast<IClientSecurity*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Up(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = refs_.Down();
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown* proxy, DWORD /*authnService*/,
                                         DWORD /*authzService*/, OLECHAR* /*serverPrincipal*/,
                                         DWORD authnLevel, DWORD impersonationLevel,
                                         RPC_AUTH_IDENTITY_HANDLE /*authInfo*/,
                                         DWORD /*capabilities*/) override {
        if (proxy == nullptr) return E_INVALIDARG;
        if (authnLevel > 6 || impersonationLevel > RPC_C_IMP_LEVEL_DELEGATE) return E_INVALIDARG;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query, LONG /*flags*/,
                                        IWbemContext* /*context*/,
                                        IEnumWbemClassObject** result) override {
        if (result == nullptr || queryLanguage == nullptr || query == nullptr) {
            return WBEM_E_INVALID_PARAMETER;
        }
        *result = nullptr;
        try {
            return RunQuery(queryLanguage, query, result);
        } catch (const std::bad_alloc&) {
            return WBEM_E_OUT_OF_MEMORY;
        }
    }

private:
    ~Services() = default;

    HRESULT RunQuery(const BSTR queryLanguage, const BSTR query, IEnumWbemClassObject** result) {
        if (!SameTextIgnoringCase(queryLanguage, L"WQL")) return WBEM_E_INVALID_QUERY_TYPE;
        std::vector<std::wstring> selected;
        std::wstring className;
        if (!ParseSelect(query, &selected, &className)) return WBEM_E_INVALID_QUERY;
        if (!SameTextIgnoringCase(className, L"Win32_BIOS")) return WBEM_E_INVALID_CLASS;

        std::vector<Property> properties;
        Property classProperty;
        classProperty.name = L"__CLASS";
        classProperty.hasValue = true;
        classProperty.value = L"Win32_BIOS";
        classProperty.system = true;
        properties.push_back(classProperty);
        if (selected.size() == 1 && selected[0] == L"*") {
            for (const BiosSource& s : kBiosSources) properties.push_back(ReadBiosProperty(s));
        } else {
            for (const std::wstring& name : selected) {
                const BiosSource* known = nullptr;
                for (const BiosSource& s : kBiosSources) {
                    if (SameTextIgnoringCase(name, s.property)) known = &s;
                }
                if (known == nullptr) return WBEM_E_INVALID_QUERY;
                properties.push_back(ReadBiosProperty(*known));
            }
        }
        std::vector<IWbemClassObject*> instances;
        instances.reserve(1);
        ClassObject* bios = new (std::nothrow) ClassObject(std::move(properties));
        if (bios == nullptr) return WBEM_E_OUT_OF_MEMORY;
        instances.push_back(bios);  // cannot throw: room reserved
        Enumerator* enumerator = new (std::nothrow) Enumerator(std::move(instances));
        if (enumerator == nullptr) {
            bios->Release();
            return WBEM_E_OUT_OF_MEMORY;
        }
        *result = enumerator;
        return WBEM_S_NO_ERROR;
    }

    RefCount refs_;
};

// ------------------------------------------------------------ locator

// "root\cimv2", also "\\.\root\cimv2" and with '/' separators.
bool IsCimV2(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    if (name.compare(0, 4, L"\\\\.\\") == 0) name = name.substr(4);
    return SameTextIgnoringCase(name, L"root\\cimv2");
}

class Locator final : public SingleInterfaceObject<IWbemLocator> {
public:
    Locator() : SingleInterfaceObject(IID_IWbemLocator) {}

    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR /*user*/,
                                            const BSTR /*password*/, const BSTR /*locale*/,
                                            LONG /*securityFlags*/, const BSTR /*authority*/,
                                            IWbemContext* /*context*/,
                                            IWbemServices** services) override {
        if (services == nullptr || networkResource == nullptr) return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        bool known = false;
        try {
            known = IsCimV2(networkResource);
        } catch (const std::bad_alloc&) {
            return WBEM_E_OUT_OF_MEMORY;
        }
        if (!known) return WBEM_E_INVALID_NAMESPACE;
        Services* created = new (std::nothrow) Services();
        if (created == nullptr) return WBEM_E_OUT_OF_MEMORY;
        *services = created;
        return WBEM_S_NO_ERROR;
    }

private:
    ~Locator() = default;
};

}  // namespace

HRESULT CreateWbemLocator(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    Locator* locator = new (std::nothrow) Locator();
    if (locator == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = locator->QueryInterface(riid, object);
    locator->Release();
    return result;
}

long LiveWmiObjectCount() { return liveObjects.load(); }

}  // namespace ambrel_platform
