#include "icc/validation_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ambrel {

namespace {
// Room for what a sound display profile's validation hands out (about 30
// blocks), so the table rarely grows.
constexpr size_t kFirstSlots = 64;
}  // namespace

ValidationHeap::ValidationHeap(size_t capBytes) : m_cap(capBytes) {}

ValidationHeap::~ValidationHeap() { ReleaseAll(); }

ValidationHeap::Slot& ValidationHeap::Find(const void* block) {
    const size_t mask = m_slots.size() - 1;
    // Fibonacci hashing of the address; its low bits are alignment.
    size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(block) >> 4) *
                                   UINT64_C(0x9E3779B97F4A7C15) >> 20) & mask;
    while (m_slots[i].block != nullptr && m_slots[i].block != block) i = (i + 1) & mask;
    return m_slots[i];
}

bool ValidationHeap::Grow() {
    std::vector<Slot> old;
    try {
        old.assign(m_slots.empty() ? kFirstSlots : 2 * m_slots.size(), Slot{nullptr, 0, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    old.swap(m_slots);
    for (const Slot& s : old) {
        if (s.block != nullptr) Find(s.block) = s;
    }
    return true;
}

void* ValidationHeap::Allocate(size_t size) {
    if (size == 0) return nullptr;
    if (size > m_cap - m_held) {
        ++m_stats.refused;
        return nullptr;
    }
    if (2 * (m_used + 1) > m_slots.size() && !Grow()) return nullptr;
    void* block = std::calloc(1, size);
    if (block == nullptr) return nullptr;
    Find(block) = Slot{block, size, false};
    ++m_used;
    m_held += size;
    ++m_stats.blocks;
    if (m_held > m_stats.peakBytes) m_stats.peakBytes = m_held;
    return block;
}

void ValidationHeap::Free(void* block) {
    if (block == nullptr) return;
    Slot* slot = m_slots.empty() ? nullptr : &Find(block);
    if (slot == nullptr || slot->block == nullptr || slot->freed) {
        ++m_stats.ignoredFrees;
        return;
    }
    slot->freed = true;
}

void* ValidationHeap::Reallocate(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    if (m_slots.empty()) return nullptr;
    const Slot found = Find(block);
    if (found.block == nullptr || found.freed) return nullptr;
    void* moved = Allocate(size);  // may grow the table
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, found.size < size ? found.size : size);
    Free(block);
    return moved;
}

bool ValidationHeap::Owns(const void* block) {
    return block != nullptr && !m_slots.empty() && Find(block).block != nullptr;
}

void ValidationHeap::ReleaseAll() {
    for (Slot& s : m_slots) {
        if (s.block == nullptr) continue;
        if (!s.freed) ++m_stats.forgottenBlocks;
        std::free(s.block);
        s = Slot{nullptr, 0, false};
    }
    m_used = 0;
    m_held = 0;
}

}  // namespace ambrel
