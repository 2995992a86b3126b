// Exported only by the test-hook library: points the platform layer at a fake
// sysfs tree, and reports the WMI objects and arrays still alive.
#include "ambrel/ambrel.h"
#include "platform/posix/class_registry.h"
#include "platform/posix/sysfs_root.h"
#include "platform/posix/wmi_locator.h"

// A null root goes back to "/sys".
extern "C" AMBREL_API void AmbrelTest_SetSysfsRoot(const char* root) {
    if (root == nullptr) {
        ambrel_platform::ResetSysfsRoot();
    } else {
        ambrel_platform::SetSysfsRoot(root);
    }
}

extern "C" AMBREL_API long AmbrelTest_LiveWmiObjectCount() {
    return ambrel_platform::LiveWmiObjectCount();
}

extern "C" AMBREL_API long AmbrelTest_LiveSafeArrayCount() {
    return ambrel_platform::LiveSafeArrayCount();
}
