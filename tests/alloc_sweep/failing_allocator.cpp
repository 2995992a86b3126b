#include "failing_allocator.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

// Built without sanitizers (tests.cmake): AddressSanitizer allocates before
// its shadow memory exists, and an instrumented malloc would touch it. The
// state is read with the compiler's atomics, so no inline library code runs.

namespace {

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);

MallocFn nextMalloc = nullptr;
CallocFn nextCalloc = nullptr;
ReallocFn nextRealloc = nullptr;
FreeFn nextFree = nullptr;

bool armed = false;
size_t counted = 0;
size_t failAt = 0;

// dlsym may allocate before the functions behind it are known; those few
// blocks come from here and are never given back.
alignas(16) unsigned char bootstrap[4096];
size_t bootstrapUsed = 0;
thread_local bool resolving = false;

bool FromBootstrap(const void* p) {
    return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

void* BootstrapBlock(size_t size) {
    const size_t rounded = (size + 15) & ~size_t(15);
    const size_t at = __atomic_fetch_add(&bootstrapUsed, rounded, __ATOMIC_RELAXED);
    if (at + rounded > sizeof bootstrap) return nullptr;
    return bootstrap + at;  // static storage: already zero
}

void Resolve() {
    if (nextFree != nullptr) return;
    resolving = true;
    nextMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    nextCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    nextRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    nextFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    resolving = false;
}

int failureReport = -1;

void Put(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    if (write(failureReport, text, length) < 0) return;
}

// "F" and the file of each object on the failing call's stack, ';' apart:
// written at once, so a child that dies of the failure has said where it was.
void ReportFailure() {
    if (failureReport < 0) return;
    void* frames[48];
    const int count = backtrace(frames, 48);
    Put("F");
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr) Put(info.dli_fname);
        Put(";");
    }
    Put("\n");
}

bool Contains(const char* text, const char* part) {
    for (; *text != '\0'; ++text) {
        size_t i = 0;
        while (part[i] != '\0' && text[i] == part[i]) ++i;
        if (part[i] == '\0') return true;
    }
    return false;
}

// Whether a sanitizer's runtime asked for the block (its thread start-up
// does, through the C library): that is no allocation of the code under
// test, and the runtime does not survive its failure.
bool ForTheSanitizer() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) continue;
        const char* name = info.dli_fname;
        if (Contains(name, "libasan") || Contains(name, "libclang_rt") ||
            Contains(name, "libubsan") || Contains(name, "liblsan")) {
            // backtrace itself may be one of the runtime's interceptors.
            if (i > 1) return true;
        }
    }
    return false;
}

// Whether this call is the one to fail.
bool Fails() {
    if (!__atomic_load_n(&armed, __ATOMIC_ACQUIRE)) return false;
    if (__atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED) != __atomic_load_n(&failAt, __ATOMIC_RELAXED)) {
        return false;
    }
    if (ForTheSanitizer()) {
        __atomic_add_fetch(&failAt, 1, __ATOMIC_RELAXED);  // the next one fails instead
        return false;
    }
    ReportFailure();
    errno = ENOMEM;  // as the C library's allocator says it; glibc relies on it
    return true;
}

}  // namespace

namespace ambrel_test {

void ReportFailedAllocationTo(int fd) {
    // backtrace loads its unwinder at the first call: never at the failure.
    void* frame[1];
    backtrace(frame, 1);
    failureReport = fd;
}

void ArmAllocationFailure(size_t failing) {
    Resolve();
    __atomic_store_n(&counted, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&failAt, failing, __ATOMIC_RELAXED);
    __atomic_store_n(&armed, true, __ATOMIC_RELEASE);
}

size_t DisarmAllocationFailure() {
    __atomic_store_n(&armed, false, __ATOMIC_RELEASE);
    return __atomic_load_n(&counted, __ATOMIC_RELAXED);
}

size_t CountedAllocations() {
    return __atomic_load_n(&armed, __ATOMIC_ACQUIRE) ? 0 : __atomic_load_n(&counted, __ATOMIC_RELAXED);
}

}  // namespace ambrel_test

extern "C" {

void* malloc(size_t size) {
    if (resolving) return BootstrapBlock(size);
    Resolve();
    if (Fails()) return nullptr;
    return nextMalloc(size);
}

void* calloc(size_t count, size_t size) {
    if (resolving) {
        if (size != 0 && count > SIZE_MAX / size) return nullptr;
        return BootstrapBlock(count * size);
    }
    Resolve();
    if (Fails()) return nullptr;
    return nextCalloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (FromBootstrap(block)) {
        void* moved = malloc(size);
        const size_t held = size_t(bootstrap + sizeof bootstrap - static_cast<unsigned char*>(block));
        const auto* from = static_cast<const unsigned char*>(block);
        auto* to = static_cast<unsigned char*>(moved);
        for (size_t i = 0; moved != nullptr && i < size && i < held; ++i) to[i] = from[i];
        return moved;
    }
    Resolve();
    if (Fails()) return nullptr;
    return nextRealloc(block, size);
}

void free(void* block) {
    if (block == nullptr || FromBootstrap(block)) return;
    Resolve();
    nextFree(block);
}

}  // extern "C"

// AddressSanitizer gives operator new an allocator of its own; replaced here
// with malloc, as libstdc++ has it, so C++ allocations meet the failure in
// every build. Every form, so that each delete matches its new.
namespace {

void* NewBlock(size_t size) {
    void* block = malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment) {
    const size_t align = static_cast<size_t>(alignment);
    void* block = nullptr;
    if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align,
                       size != 0 ? size : 1) != 0) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(size_t size) { return NewBlock(size); }
void* operator new[](size_t size) { return NewBlock(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void* operator new(size_t size, std::align_val_t a) { return NewAlignedBlock(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return NewAlignedBlock(size, a); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
