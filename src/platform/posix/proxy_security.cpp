// CoSetProxyBlanket for the POSIX build: as on Windows, a helper that asks the
// proxy for IClientSecurity and forwards to SetBlanket.
#include "platform/posix/wbem_api.h"

const IID IID_IClientSecurity = {0x0000013D, 0x0000, 0x0000,
                                 {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT WINAPI CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                                 OLECHAR* serverPrincipal, DWORD authnLevel,
                                 DWORD impersonationLevel, RPC_AUTH_IDENTITY_HANDLE authInfo,
                                 DWORD capabilities) {
    if (proxy == nullptr) return E_INVALIDARG;
    IClientSecurity* security = nullptr;
    const HRESULT found =
        proxy->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security));
    if (FAILED(found)) return found;
    if (security == nullptr) return E_NOINTERFACE;
    const HRESULT result = security->SetBlanket(proxy, authnService, authzService,
                                                serverPrincipal, authnLevel, impersonationLevel,
                                                authInfo, capabilities);
    security->Release();
    return result;
}
