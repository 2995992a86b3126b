#include "profile/com_initializer.h"

#include "platform/win32.h"
#include "profile/hresult_check.h"

namespace ambrel {

ComInitializer::ComInitializer() {
    CheckHResult("Failed to initialize COM library.",
                 CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComInitializer::~ComInitializer() { CoUninitialize(); }

}  // namespace ambrel
