// Fails each allocation of one call in turn, in a child process per failing
// allocation, so a crash, a sanitizer's report or a leak (LeakSanitizer runs
// when the child exits) shows as that child's end and names its k.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ambrel_test {

struct SweepResult {
    size_t allocations = 0;             // what the call makes when nothing fails
    std::vector<std::string> failures;  // "k=...: what went wrong", one per k
    double seconds = 0;
};

// call(k) arms the failing allocator with k around the call under test
// (ArmAllocationFailure(k) ... DisarmAllocationFailure()) and returns what it
// saw that is not allowed, or "" when all is well. It runs once with k = 0 to
// count, then for every k from 1 to that count. With AMBREL_SWEEP_K=k in the
// environment only that k runs, in this process (for a debugger).
// Each failure says which objects were on the failing allocation's stack.
SweepResult SweepAllocationFailures(const std::function<std::string(size_t k)>& call);

// What fn returns, run in a child process (so this process keeps its state:
// the library's lazily built state is then built in every sweep's child).
std::string InChild(const std::function<std::string()>& fn);

// One line for the test's output: the count, the failures, the time.
std::string Summary(const char* name, const SweepResult& result);

}  // namespace ambrel_test
