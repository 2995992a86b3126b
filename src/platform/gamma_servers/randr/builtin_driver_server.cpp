// The built-in driver server on Linux: RandR on the display DISPLAY names,
// asked anew at each send, so a display that appears or goes away (or a
// changed DISPLAY) counts from the next send on.
#include "platform/gamma_servers/builtin_driver_server.h"

#include <new>

#include "platform/gamma_servers/randr/randr_gamma_server.h"

namespace ambrel_platform {

HRESULT CreateBuiltInDriverServer(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    try {
        return CreateRandrGammaServer(riid, object);
    } catch (const std::bad_alloc&) {
        *object = nullptr;
        return E_OUTOFMEMORY;
    }
}

}  // namespace ambrel_platform
