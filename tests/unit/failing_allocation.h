// Makes one chosen allocation of this test program throw std::bad_alloc, so
// the code under test meets memory exhaustion exactly where a test wants it.
#pragma once

#include <cstddef>

namespace ambrel_test {

// The next operator new (of any form) asking for exactly size bytes throws,
// once; 0 disarms.
void FailNextAllocationOf(size_t size);
// Whether the armed allocation has happened (and thrown).
bool AllocationFailed();

}  // namespace ambrel_test
