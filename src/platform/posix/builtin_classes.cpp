// The classes the POSIX layer provides itself.
#include "platform/posix/class_registry.h"
#include "platform/posix/randr_gamma_server.h"
#include "platform/posix/wbem_api.h"
#include "platform/posix/wmi_locator.h"

namespace ambrel_platform {

void RegisterBuiltInClasses() {
    RegisterClass(CLSID_WbemLocator, L"", CreateWbemLocator);
    // Probed at every ProgID lookup, so a display that appears or goes away
    // (or a changed DISPLAY) counts from the next send on.
    RegisterClass(CLSID_RandrGammaServer, kGammaServerProgId, CreateRandrGammaServer,
                  RandrGammaServerPresent);
}

}  // namespace ambrel_platform
