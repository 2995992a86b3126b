// One validation's own Little CMS context: our tag types registered in it and
// nowhere else (a host's own Little CMS use keeps the built-in readers), and a
// memory handler that keeps all of Little CMS's memory for this validation in
// one ValidationHeap, given back when the session ends.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "icc/validation_heap.h"

namespace ambrel {

struct LcmsMessage {
    uint32_t code;
    std::string text;
};

// What the context's callbacks see of the read in progress.
struct LcmsReadState {
    const uint8_t* bytes = nullptr;  // the whole profile, as handed to Little CMS
    size_t size = 0;
    std::vector<LcmsMessage> messages;
};

// The most one validation may hold of Little CMS memory; an allocation beyond
// it fails inside Little CMS, which then refuses the tag.
constexpr size_t kValidationHeapCapBytes = 256u * 1024u * 1024u;

// A context made for one validation and deleted with the session, on the
// thread that made it. Close every profile opened in it first.
class LcmsSession {
public:
    LcmsSession(const uint8_t* bytes, size_t size);
    ~LcmsSession();
    LcmsSession(const LcmsSession&) = delete;
    LcmsSession& operator=(const LcmsSession&) = delete;

    // Null when the context could not be created; never fall back to the
    // global context then.
    cmsContext Context() const { return m_context; }
    const std::vector<LcmsMessage>& Messages() const { return m_state.messages; }
    void ClearMessages() { m_state.messages.clear(); }

    // What Little CMS may still allocate in this session, and how many of its
    // allocations the cap has refused so far.
    size_t HeapRoom() const { return m_heap ? m_heap->Room() : SIZE_MAX; }
    size_t RefusedAllocations() const { return m_heap ? m_heap->Stats().refused : 0; }

private:
    LcmsReadState m_state;
    std::optional<ValidationHeap> m_heap;
    ValidationHeap* m_outerHeap = nullptr;
    cmsContext m_context = nullptr;
};

// The heap figures of the last session that ended on this thread (all zero
// when it ran without the heap).
ValidationHeapStats LastValidationHeapStats();

// Sessions begun after this call give Little CMS its own allocator instead of
// the heap (false) or the heap again (true, the default). Only for measuring
// what the heap costs; nothing outside the benchmarks calls it.
void UseValidationHeap(bool enabled);

// Sessions begun after this call read 'curv' and 'para' with our readers
// (true, the default) or with Little CMS's own (false). Only for comparing the
// two: the differential fuzz target and its unit test call it, nothing else.
void UseToneCurveReaders(bool enabled);

}  // namespace ambrel
