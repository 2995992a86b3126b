// The engine's results over a large table of colorimetries, through the six
// exports only, as one text: a line per colorimetry and target mode with the
// gains as hexadecimal bits, the results and flags, and a hash of each ramp;
// the library's console lines appear before the line of the case that printed
// them. The Linux library and the Windows DLL must print the same text, and
// both the text checked in beside this file (engine_golden.txt), which the
// engine as it stood before its power fast path made.
//
// Inputs come from integers by +, -, *, / alone, which give the same doubles
// on every target.
#pragma once

#include <cstdint>

#include "support/host_library.h"

namespace ambrel_golden {

// Every colorimetry of the checked-in table; randomCount random ones on top
// of the named ones (the table uses kGoldenRandomCount).
constexpr int kGoldenRandomCount = 1500;

// Writes the lines to stdout, flushed one at a time so the library's own
// console lines stay in their place.
void PrintEngineGolden(const ambrel_test::HostLibrary& lib, int randomCount);

}  // namespace ambrel_golden
