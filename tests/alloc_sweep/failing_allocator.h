// malloc, calloc and realloc of this test program, replaced: each forwards to
// the allocator behind it (libc's, or the sanitizer's, found with
// dlsym(RTLD_NEXT)) until armed, and once armed returns null for exactly one
// chosen call. The program's own definitions come before every shared
// library's, so the library under test and everything it uses (libstdc++'s
// operator new, Xlib, libc) meet the failure.
#pragma once

#include <cstddef>

namespace ambrel_test {

// Counts the allocations from now on; the failing-th one returns null
// (0: none fails, only counting).
void ArmAllocationFailure(size_t failing);
// Stops counting and failing; returns how many allocations were counted.
size_t DisarmAllocationFailure();
// At the failure, "F", the file names of the objects on the failing call's
// stack (';' after each) and a line end are written to fd (-1: nothing is).
void ReportFailedAllocationTo(int fd);
// What the last disarming counted.
size_t CountedAllocations();

}  // namespace ambrel_test
