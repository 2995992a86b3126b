#include "support/fakes/scoped_class.h"

namespace ambrel_test {

ScopedClass::ScopedClass(const CLSID& clsid, const std::wstring& progId,
                         ambrel_platform::ClassFactory factory) {
    ambrel_platform::RegisterClass(clsid, progId, std::move(factory));
}

// Back to the built-in classes, so a fake that replaced one does not linger.
ScopedClass::~ScopedClass() { ambrel_platform::ResetClassRegistry(); }

}  // namespace ambrel_test
