// The classes the POSIX layer provides itself.
#include "platform/posix/class_registry.h"

namespace ambrel_platform {

void RegisterBuiltInClasses() {}

}  // namespace ambrel_platform
