// Any display profile read as the maker's panel profile is, for the ambrel
// tool's own outputs: the same validating read and extraction, without the
// maker test. The library's own loading keeps that test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ambrel/ambrel.h"

namespace ambrel {

// The profile's bytes (a file's, or an X window property's): 0 with baseRamp
// and the four XYZ fields written; -2 the reader refuses them (nothing
// written); -4 a colorant or the white is missing (baseRamp written).
int32_t LoadDisplayProfile(const void* data, size_t size, DisplayColorContext& context);

// Only a display profile ('mntr') characterises a screen. For a profile of
// another class, its class in words from the header's own bytes ("a printer
// profile ('prtr'), not a display profile"), whether or not the reader would
// take the rest; empty for a display profile and for bytes with no ICC header
// (too short, or no 'acsp'), which the reader's own findings describe.
std::string NotDisplayClass(const void* data, size_t size);

}  // namespace ambrel
