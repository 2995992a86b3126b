// Turning a failed COM result into the library's one kind of COM exception.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win32.h"

namespace ambrel {

// A runtime error whose text is the failed step's message followed by
// " (Error code 0x%08lx)"; the code is kept for callers that want it.
class ComError : public std::runtime_error {
public:
    ComError(const std::string& text, HRESULT code) : std::runtime_error(text), code_(code) {}
    HRESULT code() const { return code_; }

private:
    HRESULT code_;
};

// "Could not connect." and 0x8007000E give "Could not connect. (Error code 0x8007000e)".
std::string ComErrorText(const char* message, HRESULT hr);

// Returns when hr is not negative (S_FALSE passes); otherwise throws ComError.
void CheckHResult(const char* message, HRESULT hr);

}  // namespace ambrel
