#include "support/fakes/fake_wmi.h"

namespace ambrel_test {
namespace {

// Common reference counting; the log outlives every object of one test.
class Counted {
public:
    Counted(FakeWmi* owner, const char* name) : owner_(owner), name_(name) {
        ++owner_->log.liveObjects;
        ++owner_->log.objectsCreated;
    }
    virtual ~Counted() = default;

    ULONG Up() {
        ++owner_->log.addRefs;
        return ++count_;
    }
    // True when the object is to be deleted.
    bool Down(ULONG* left) {
        ++owner_->log.releases;
        *left = --count_;
        if (*left != 0) return false;
        FakeWmiLog& log = owner_->log;
        --log.liveObjects;
        log.released.push_back(name_);
        log.depthAtRelease.push_back(ambrel_platform::ComInitDepth());
        return true;
    }

protected:
    FakeWmi* owner_;

private:
    const char* name_;
    ULONG count_ = 1;
};

#define FAKE_UNKNOWN(Primary, PrimaryIid)                                            \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {  \
        if (riid == IID_IUnknown || riid == PrimaryIid) {                            \
            *object = static_cast<Primary*>(this);                                   \
            Up();                                                                    \
            return S_OK;                                                             \
        }                                                                            \
        *object = nullptr;                                                           \
        return E_NOINTERFACE;                                                        \
    }                                                                                \
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }                      \
    ULONG STDMETHODCALLTYPE Release() override {                                     \
        ULONG left = 0;                                                              \
        if (Down(&left)) delete this;                                                \
        return left;                                                                 \
    }

class FakeClassObject final : public IWbemClassObject, Counted {
public:
    explicit FakeClassObject(FakeWmi* owner) : Counted(owner, "object") {}
    ~FakeClassObject() override {
        owner_->log.arraysAliveAtObjectRelease = ambrel_platform::LiveSafeArrayCount();
    }
    FAKE_UNKNOWN(IWbemClassObject, IID_IWbemClassObject)

    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type,
                                  LONG* flavor) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("Get");
        log.getNames.push_back(name != nullptr ? name : L"");
        if (flags != 0 || value == nullptr || value->vt != VT_EMPTY || type != nullptr ||
            flavor != nullptr) {
            log.getArgumentsAsExpected = false;
        }
        for (const FakeProperty& p : owner_->script.properties) {
            if (name == nullptr || p.name != name) continue;
            if (p.getResult != S_OK) return p.getResult;
            value->vt = p.type;
            if (p.type == VT_BSTR) value->bstrVal = SysAllocString(p.text.c_str());
            if (p.type == VT_I4) value->lVal = p.number;
            return S_OK;
        }
        return WBEM_E_NOT_FOUND;
    }

    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR qualifierName, LONG flags, VARIANT*,
                                       SAFEARRAY** names) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("GetNames");
        log.namesFlags = flags;
        log.namesQualifierNull = qualifierName == nullptr;
        const FakeWmiScript& s = owner_->script;
        *names = nullptr;
        if (s.namesResult != S_OK || s.namesGivesNull) return s.namesResult;
        SAFEARRAY* array =
            SafeArrayCreateVector(VT_BSTR, s.namesLowerBound, ULONG(s.properties.size()));
        for (size_t i = 0; i < s.properties.size(); ++i) {
            LONG index = s.namesLowerBound + LONG(i);
            BSTR text = SysAllocString(s.properties[i].name.c_str());
            SafeArrayPutElement(array, &index, text);
            SysFreeString(text);
        }
        *names = array;
        return S_OK;
    }
};

class FakeEnumerator final : public IEnumWbemClassObject, Counted {
public:
    explicit FakeEnumerator(FakeWmi* owner) : Counted(owner, "enumerator") {}
    FAKE_UNKNOWN(IEnumWbemClassObject, IID_IEnumWbemClassObject)

    HRESULT STDMETHODCALLTYPE Reset() override {
        owner_->log.calls.push_back("Reset");
        return owner_->script.resetResult;
    }
    HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                   ULONG* returned) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("Next");
        log.nextTimeout = timeout;
        log.nextCount = count;
        const FakeWmiScript& s = owner_->script;
        *returned = 0;
        objects[0] = nullptr;
        if (s.nextGivesNull) return s.nextResult;
        if (s.nextResult == WBEM_S_FALSE) return WBEM_S_FALSE;  // an empty result
        if (FAILED(s.nextResult)) return s.nextResult;
        objects[0] = new FakeClassObject(owner_);
        *returned = 1;
        return s.nextResult;
    }
};

class FakeServices final : public IWbemServices, public IClientSecurity, Counted {
public:
    explicit FakeServices(FakeWmi* owner) : Counted(owner, "services") {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IWbemServices) {
            *object = static_cast<IWbemServices*>(this);
        } else if (riid == IID_IClientSecurity) {
            *object = static_cast<IClientSecurity*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        Up();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Up(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = 0;
        if (Down(&left)) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown*, DWORD authn, DWORD authz,
                                         OLECHAR* principal, DWORD level, DWORD impersonation,
                                         RPC_AUTH_IDENTITY_HANDLE info,
                                         DWORD capabilities) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("SetBlanket");
        const DWORD values[6] = {authn, authz, level, impersonation, capabilities, 0};
        for (int i = 0; i < 6; ++i) log.blanket[i] = values[i];
        log.blanketPointersNull = principal == nullptr && info == nullptr;
        return owner_->script.blanketResult;
    }

    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR query, LONG flags,
                                        IWbemContext* context,
                                        IEnumWbemClassObject** result) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("ExecQuery");
        log.queryLanguage = language != nullptr ? language : L"";
        log.queryText = query != nullptr ? query : L"";
        log.queryFlags = flags;
        log.queryContextNull = context == nullptr;
        const FakeWmiScript& s = owner_->script;
        *result = nullptr;
        if (FAILED(s.queryResult) || s.queryGivesNull) return s.queryResult;
        *result = new FakeEnumerator(owner_);
        return s.queryResult;
    }
};

class FakeLocator final : public IWbemLocator, Counted {
public:
    explicit FakeLocator(FakeWmi* owner) : Counted(owner, "locator") {}
    FAKE_UNKNOWN(IWbemLocator, IID_IWbemLocator)

    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR resource, const BSTR user,
                                            const BSTR password, const BSTR locale,
                                            LONG securityFlags, const BSTR authority,
                                            IWbemContext* context,
                                            IWbemServices** services) override {
        FakeWmiLog& log = owner_->log;
        log.calls.push_back("ConnectServer");
        log.connectNamespace = resource != nullptr ? resource : L"";
        log.connectOtherArgumentsNull = user == nullptr && password == nullptr &&
                                        locale == nullptr && authority == nullptr &&
                                        context == nullptr;
        log.connectSecurityFlags = securityFlags;
        const FakeWmiScript& s = owner_->script;
        *services = nullptr;
        if (FAILED(s.connectResult) || s.connectGivesNull) return s.connectResult;
        *services = new FakeServices(owner_);
        return s.connectResult;
    }
};

}  // namespace

FakeWmi::FakeWmi() : registration_(CLSID_WbemLocator, L"", Factory()) {}

ambrel_platform::ClassFactory FakeWmi::Factory() {
    return [this](REFIID riid, void** object) -> HRESULT {
        log.calls.push_back("create");
        *object = nullptr;
        if (FAILED(script.createResult) || script.createGivesNull) return script.createResult;
        FakeLocator* locator = new FakeLocator(this);
        const HRESULT hr = locator->QueryInterface(riid, object);
        locator->Release();
        return hr;
    };
}

}  // namespace ambrel_test
