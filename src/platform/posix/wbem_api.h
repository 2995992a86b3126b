// The WMI client interfaces and proxy security, as far as the library uses
// them, for the POSIX build. Argument order and result types follow the
// Windows SDK so that callers compile unchanged against the real headers.
#pragma once

#include "platform/posix/com_api.h"
#include "platform/posix/oleaut_api.h"
#include "platform/posix/win_types.h"

typedef LONG CIMTYPE;
typedef void* RPC_AUTH_IDENTITY_HANDLE;

struct IWbemContext;
struct IWbemServices;
struct IWbemClassObject;
struct IEnumWbemClassObject;

extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IEnumWbemClassObject;
extern const IID IID_IWbemClassObject;
extern const IID IID_IClientSecurity;

enum tag_WBEM_GENERIC_FLAG_TYPE {
    WBEM_FLAG_RETURN_IMMEDIATELY = 0x10,
    WBEM_FLAG_FORWARD_ONLY = 0x20,
};

enum tag_WBEM_CONDITION_FLAG_TYPE {
    WBEM_FLAG_ALWAYS = 0,
    WBEM_FLAG_LOCAL_ONLY = 0x10,
    WBEM_FLAG_PROPAGATED_ONLY = 0x20,
    WBEM_FLAG_SYSTEM_ONLY = 0x30,
    WBEM_FLAG_NONSYSTEM_ONLY = 0x40,
};

enum tag_WBEM_TIMEOUT_TYPE {
    WBEM_NO_WAIT = 0,
    WBEM_INFINITE = (LONG)0xFFFFFFFF,
};

#define WBEM_S_NO_ERROR ((HRESULT)0)
#define WBEM_S_FALSE ((HRESULT)1)
#define WBEM_E_FAILED ((HRESULT)0x80041001u)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002u)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008u)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100Eu)
#define WBEM_E_INVALID_CLASS ((HRESULT)0x80041010u)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017u)
#define WBEM_E_INVALID_QUERY_TYPE ((HRESULT)0x80041018u)

struct IWbemClassObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value,
                                          CIMTYPE* type, LONG* flavor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR qualifierName, LONG flags,
                                               VARIANT* qualifierValue, SAFEARRAY** names) = 0;

protected:
    ~IWbemClassObject() = default;
};

struct IEnumWbemClassObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count,
                                           IWbemClassObject** objects, ULONG* returned) = 0;

protected:
    ~IEnumWbemClassObject() = default;
};

struct IWbemServices : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query,
                                                LONG flags, IWbemContext* context,
                                                IEnumWbemClassObject** result) = 0;

protected:
    ~IWbemServices() = default;
};

struct IWbemLocator : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR user,
                                                    const BSTR password, const BSTR locale,
                                                    LONG securityFlags, const BSTR authority,
                                                    IWbemContext* context,
                                                    IWbemServices** services) = 0;

protected:
    ~IWbemLocator() = default;
};

// What CoSetProxyBlanket asks the proxy for and forwards to.
struct IClientSecurity : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown* proxy, DWORD authnService,
                                                 DWORD authzService, OLECHAR* serverPrincipal,
                                                 DWORD authnLevel, DWORD impersonationLevel,
                                                 RPC_AUTH_IDENTITY_HANDLE authInfo,
                                                 DWORD capabilities) = 0;

protected:
    ~IClientSecurity() = default;
};

#define RPC_C_AUTHN_NONE 0u
#define RPC_C_AUTHN_WINNT 10u
#define RPC_C_AUTHN_DEFAULT 0xFFFFFFFFu
#define RPC_C_AUTHZ_NONE 0u
#define RPC_C_AUTHN_LEVEL_DEFAULT 0u
#define RPC_C_AUTHN_LEVEL_NONE 1u
#define RPC_C_AUTHN_LEVEL_CONNECT 2u
#define RPC_C_AUTHN_LEVEL_CALL 3u
#define RPC_C_AUTHN_LEVEL_PKT 4u
#define RPC_C_IMP_LEVEL_DEFAULT 0u
#define RPC_C_IMP_LEVEL_ANONYMOUS 1u
#define RPC_C_IMP_LEVEL_IDENTIFY 2u
#define RPC_C_IMP_LEVEL_IMPERSONATE 3u
#define RPC_C_IMP_LEVEL_DELEGATE 4u
#define EOAC_NONE 0u

// Asks proxy for IClientSecurity and sets the blanket through it; an object
// that is no proxy (no IClientSecurity) gives E_NOINTERFACE.
HRESULT WINAPI CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                                 OLECHAR* serverPrincipal, DWORD authnLevel,
                                 DWORD impersonationLevel, RPC_AUTH_IDENTITY_HANDLE authInfo,
                                 DWORD capabilities);
