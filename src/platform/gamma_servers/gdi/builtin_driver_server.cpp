// The built-in driver server on Windows: GDI, on every PC with a display.
#include "platform/gamma_servers/builtin_driver_server.h"

#include "platform/gamma_servers/gdi/gdi_gamma_server.h"

namespace ambrel_platform {

HRESULT CreateBuiltInDriverServer(REFIID riid, void** object) {
    return CreateGdiGammaServer(riid, object);
}

}  // namespace ambrel_platform
