#include "support/wayland/scoped_environment.h"

#include <cstdlib>

namespace ambrel_test {

void ScopedEnvironment::Keep(const char* name) {
    for (const Saved& s : saved_) {
        if (s.name == name) return;
    }
    Saved s;
    s.name = name;
    const char* value = std::getenv(name);
    s.present = value != nullptr;
    if (value != nullptr) s.value = value;
    saved_.push_back(s);
}

void ScopedEnvironment::Set(const char* name, const std::string& value) {
    Keep(name);
    ::setenv(name, value.c_str(), 1);
}

void ScopedEnvironment::Unset(const char* name) {
    Keep(name);
    ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->present) {
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        } else {
            ::unsetenv(it->name.c_str());
        }
    }
}

}  // namespace ambrel_test
