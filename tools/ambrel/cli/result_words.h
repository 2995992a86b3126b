// The library's numbers in words: sources, result codes and warning bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_tool {

const char* SourceText(int32_t source);
// What Ambrel_GetErrorType's value (a profile load's result) means.
const char* LoadResultText(int32_t code);
// What Ambrel_Setting's or Ambrel_ResetAll's result means.
const char* SendResultText(int32_t code);

// Why CCTAPI command 1 (and commands 2 to 4 on its gains) refuse a context.
extern const char kRefusedColorimetry[];
extern const char kUnusableGains[];

struct WarningBit {
    int32_t bit;
    const char* name;
    const char* text;
};
const std::vector<WarningBit>& WarningBits();
// The bits of flags that the library defines, in ascending order.
std::vector<WarningBit> WarningsIn(int32_t flags);

}  // namespace ambrel_tool
