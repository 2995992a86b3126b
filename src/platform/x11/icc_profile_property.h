// The _ICC_PROFILE properties of the ICC Profiles in X convention: an
// output's own RandR property, and the root window's (screen 0's profile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/x11/session.h"

namespace ambrel_platform {

enum class PropertyRead {
    kRead,      // bytes hold the property
    kAbsent,    // no such property (or not of 8-bit items)
    kTooLarge,  // longer than the caller's bound; bytes empty
    kFailed,    // the server refused, the connection broke, or no memory
};

// The output's _ICC_PROFILE bytes, at most maxBytes of them.
PropertyRead ReadOutputIccProfile(XSession& session, uint32_t output, size_t maxBytes,
                                  std::vector<uint8_t>* bytes);

// The default screen's root window's _ICC_PROFILE bytes, at most maxBytes.
PropertyRead ReadRootIccProfile(XSession& session, size_t maxBytes, std::vector<uint8_t>* bytes);

}  // namespace ambrel_platform
