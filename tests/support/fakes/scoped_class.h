// Registers a fake class in the platform layer's class registry for one scope.
#pragma once

#include <string>

#include "platform/posix/class_registry.h"

namespace ambrel_test {

class ScopedClass {
public:
    ScopedClass(const CLSID& clsid, const std::wstring& progId,
                ambrel_platform::ClassFactory factory);
    ~ScopedClass();
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;
};

}  // namespace ambrel_test
