// Replaces the global operator new and delete of the unit test program with
// malloc and free, plus one failure on request. Every form is replaced, so
// AddressSanitizer sees one allocator on both sides.
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> failSize{0};
std::atomic<bool> failed{false};

void* Allocate(size_t size) {
    size_t armed = size;
    if (size != 0 && failSize.compare_exchange_strong(armed, 0)) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateNothrow(size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace ambrel_test {

void FailNextAllocationOf(size_t size) {
    failed = false;
    failSize = size;
}

bool AllocationFailed() { return failed; }

}  // namespace ambrel_test

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateNothrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateNothrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
