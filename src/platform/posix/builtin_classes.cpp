// The classes the POSIX layer provides itself.
#include "platform/posix/class_registry.h"
#include "platform/posix/wbem_api.h"
#include "platform/posix/wmi_locator.h"

namespace ambrel_platform {

void RegisterBuiltInClasses() { RegisterClass(CLSID_WbemLocator, L"", CreateWbemLocator); }

}  // namespace ambrel_platform
