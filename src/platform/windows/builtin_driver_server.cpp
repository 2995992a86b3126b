// The built-in driver server on Windows.
#include "platform/builtin_driver_server.h"

namespace ambrel_platform {

HRESULT CreateBuiltInDriverServer(REFIID /*riid*/, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

}  // namespace ambrel_platform
