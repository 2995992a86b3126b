// Exported only by the test-hook library: lets a host-level test put fake
// classes under the library and check that COM was left balanced.
#include "ambrel/ambrel.h"
#include "platform/posix/class_registry.h"

extern "C" AMBREL_API void AmbrelTest_RegisterClass(const CLSID* clsid, const wchar_t* progId,
                                                   ambrel_platform::ClassFactory* factory) {
    ambrel_platform::RegisterClass(*clsid, progId != nullptr ? progId : L"", *factory);
}

extern "C" AMBREL_API void AmbrelTest_ResetClassRegistry() {
    ambrel_platform::ResetClassRegistry();
}

extern "C" AMBREL_API int AmbrelTest_ComInitDepth() { return ambrel_platform::ComInitDepth(); }

extern "C" AMBREL_API long AmbrelTest_LiveBstrCount() { return ambrel_platform::LiveBstrCount(); }
