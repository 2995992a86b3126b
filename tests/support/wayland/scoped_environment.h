// Sets (or unsets) environment variables for one scope and puts back what
// was there, so that a test's WAYLAND_DISPLAY does not leak into the next.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ambrel_test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const std::string& value);
    void Unset(const char* name);

private:
    void Keep(const char* name);
    struct Saved {
        std::string name;
        bool present = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace ambrel_test
