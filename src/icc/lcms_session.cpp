#include "icc/lcms_session.h"

#include <lcms2_plugin.h>

#include <atomic>
#include <cstring>
#include <new>

#include "icc/icc_reader.h"
#include "icc/tone_curve_tags.h"
#include "icc/vcgt_tag.h"
#include "platform/thread_storage.h"

#ifdef AMBREL_LCMS2_FREE_HOOK
#include "icc/lcms_free_hook.h"
#endif

namespace ambrel {
namespace {

// The tag objects live in the context's memory like Little CMS's own, so a
// lifetime error of Little CMS on them is as harmless as on its own blocks.
// CIccTagVcgt holds nothing but its table: giving the block back ends it.
CIccTagVcgt* NewVcgt(cmsContext context, const CIccTagVcgt* original) {
    void* block = _cmsMalloc(context, sizeof(CIccTagVcgt));
    if (block == nullptr) return nullptr;
    return original != nullptr ? new (block) CIccTagVcgt(*original) : new (block) CIccTagVcgt();
}

// Little CMS has consumed the type signature and the reserved word and passes
// the rest of the size. The tag is read again from its first byte in the
// profile's own bytes, so the reader sees the whole tag, the directory size,
// and the end of the file as its only bound.
void* ReadVcgt(cmsTagTypeHandler* self, cmsIOHANDLER* io, cmsUInt32Number* nItems,
               cmsUInt32Number sizeOfTag) {
    *nItems = 0;
    auto* state = static_cast<LcmsReadState*>(cmsGetContextUserData(self->ContextID));
    if (state == nullptr || state->bytes == nullptr) return nullptr;
    const cmsUInt32Number position = io->Tell(io);
    if (position < 8 || position - 8 > state->size) return nullptr;
    const size_t start = position - 8;
    MemoryIccReader reader(state->bytes + start, state->size - start);
    CIccTagVcgt* tag = NewVcgt(self->ContextID, nullptr);
    if (tag == nullptr) return nullptr;
    if (!tag->Read(sizeOfTag + 8, &reader)) {
        _cmsFree(self->ContextID, tag);
        return nullptr;
    }
    *nItems = 1;
    return tag;
}

cmsBool WriteVcgt(cmsTagTypeHandler*, cmsIOHANDLER*, void*, cmsUInt32Number) { return FALSE; }

void* DupVcgt(cmsTagTypeHandler* self, const void* ptr, cmsUInt32Number) {
    return NewVcgt(self->ContextID, static_cast<const CIccTagVcgt*>(ptr));
}

void FreeVcgt(cmsTagTypeHandler* self, void* ptr) { _cmsFree(self->ContextID, ptr); }

// Runs inside Little CMS with the profile locked: it only records.
void CollectMessage(cmsContext context, cmsUInt32Number code, const char* text) {
    auto* state = static_cast<LcmsReadState*>(cmsGetContextUserData(context));
    if (state == nullptr) return;
    try {
        state->messages.push_back({code, text != nullptr ? text : ""});
    } catch (...) {
    }
}

cmsPluginTagType vcgtPlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginTagTypeSig, nullptr},
    {cmsSigVcgtType, ReadVcgt, WriteVcgt, DupVcgt, FreeVcgt, nullptr, 0},
};

// A validation's context is used by one thread, so its mutexes need do
// nothing; Little CMS's own would allocate one per profile and hand a failed
// allocation to pthread_mutex_init.
char mutexToken;
void* CreateMutex(cmsContext) { return &mutexToken; }
void DestroyMutex(cmsContext, void*) {}
cmsBool LockMutex(cmsContext, void*) { return TRUE; }
void UnlockMutex(cmsContext, void*) {}

cmsPluginMutex mutexPlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginMutexSig, nullptr},
    CreateMutex, DestroyMutex, LockMutex, UnlockMutex,
};

// What every validation's context gets besides the memory handler: our tag
// types (Little CMS keeps its built-in readers for all the others) and the
// mutexes.
cmsPluginBase* const kContextPlugins[] = {
    &vcgtPlugin.base,
    ToneCurveTagPlugins(),
    &mutexPlugin.base,
};

std::atomic<bool> toneCurveReaders{true};

// ---------------------------------------------------------------- memory

// Little CMS allocates a context itself through the handler before the
// context exists (and frees it after it is gone), and hands the handler a
// context it cannot look up then; so the heap is found per thread.
AMBREL_STATIC_TLS thread_local ValidationHeap* currentHeap = nullptr;
AMBREL_STATIC_TLS thread_local ValidationHeapStats lastStats;
std::atomic<bool> heapEnabled{true};

void* HeapMalloc(cmsContext, cmsUInt32Number size) {
    return currentHeap != nullptr ? currentHeap->Allocate(size) : nullptr;
}

void HeapFree(cmsContext, void* block) {
    if (currentHeap != nullptr) currentHeap->Free(block);
}

void* HeapRealloc(cmsContext, void* block, cmsUInt32Number size) {
    return currentHeap != nullptr ? currentHeap->Reallocate(block, size) : nullptr;
}

void* HeapCalloc(cmsContext context, cmsUInt32Number count, cmsUInt32Number size) {
    const uint64_t total = uint64_t(count) * size;
    if (total > UINT32_MAX) return nullptr;
    return HeapMalloc(context, static_cast<cmsUInt32Number>(total));
}

void* HeapDup(cmsContext context, const void* original, cmsUInt32Number size) {
    if (original == nullptr) return nullptr;
    void* copy = HeapMalloc(context, size);
    if (copy != nullptr) std::memcpy(copy, original, size);
    return copy;
}

#ifdef AMBREL_LCMS2_FREE_HOOK
// Frees that Little CMS sends to the global context (the C library) with a
// block of the current validation's heap: the heap takes them.
int RouteFree(void* block) {
    if (currentHeap == nullptr || !currentHeap->Owns(block)) return 0;
    currentHeap->Free(block);
    return 1;
}

int RouteRealloc(void* block, size_t size, void** moved) {
    if (currentHeap == nullptr || !currentHeap->Owns(block)) return 0;
    *moved = currentHeap->Reallocate(block, size);
    return 1;
}
#endif

// Blocks come zero-filled from every entry, so MallocZero is Malloc.
cmsPluginMemHandler memoryPlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginMemHandlerSig, nullptr},
    HeapMalloc, HeapFree, HeapRealloc, HeapMalloc, HeapCalloc, HeapDup,
};

// The one place a validation's context is made: the memory handler at
// creation (Little CMS takes it from there only), then the tag types.
cmsContext CreateValidationContext(LcmsReadState* state, bool withHeap) {
    cmsContext context = cmsCreateContext(withHeap ? &memoryPlugin : nullptr, state);
    if (context == nullptr) return nullptr;
    const bool toneCurves = toneCurveReaders.load(std::memory_order_relaxed);
    for (cmsPluginBase* plugin : kContextPlugins) {
        if (plugin == ToneCurveTagPlugins() && !toneCurves) continue;
        if (!cmsPluginTHR(context, plugin)) {
            cmsDeleteContext(context);
            return nullptr;
        }
    }
    cmsSetLogErrorHandlerTHR(context, CollectMessage);
    return context;
}

}  // namespace

LcmsSession::LcmsSession(const uint8_t* bytes, size_t size) {
    m_state.bytes = bytes;
    m_state.size = size;
    const bool withHeap = heapEnabled.load(std::memory_order_relaxed);
    if (withHeap) {
#ifdef AMBREL_LCMS2_FREE_HOOK
        ambrel_lcms2_route_frees(RouteFree, RouteRealloc);
#endif
        m_heap.emplace(kValidationHeapCapBytes);
        m_outerHeap = currentHeap;
        currentHeap = &*m_heap;
    }
    m_context = CreateValidationContext(&m_state, withHeap);
}

LcmsSession::~LcmsSession() {
    if (m_context != nullptr) cmsDeleteContext(m_context);
    if (m_heap) {
        m_heap->ReleaseAll();
        lastStats = m_heap->Stats();
        currentHeap = m_outerHeap;
    } else {
        lastStats = ValidationHeapStats{};
    }
}

ValidationHeapStats LastValidationHeapStats() { return lastStats; }

void UseValidationHeap(bool enabled) { heapEnabled.store(enabled, std::memory_order_relaxed); }

void UseToneCurveReaders(bool enabled) {
    toneCurveReaders.store(enabled, std::memory_order_relaxed);
}

}  // namespace ambrel
