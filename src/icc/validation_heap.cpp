#include "icc/validation_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ambrel {

namespace {
// About what a sound display profile's validation hands out, so the table
// rarely grows.
constexpr size_t kExpectedBlocks = 256;
}  // namespace

ValidationHeap::ValidationHeap(size_t capBytes) : m_cap(capBytes) {
    try {
        m_blocks.reserve(kExpectedBlocks);
    } catch (const std::bad_alloc&) {
        // The first allocation grows the table or fails; nothing else to do.
    }
}

ValidationHeap::~ValidationHeap() { ReleaseAll(); }

void* ValidationHeap::Allocate(size_t size) {
    if (size == 0) return nullptr;
    if (size > m_cap - m_held) {
        ++m_stats.refused;
        return nullptr;
    }
    void* block = std::calloc(1, size);
    if (block == nullptr) return nullptr;
    try {
        m_blocks.emplace(block, Block{size, false});
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    m_held += size;
    ++m_stats.blocks;
    if (m_held > m_stats.peakBytes) m_stats.peakBytes = m_held;
    return block;
}

void ValidationHeap::Free(void* block) {
    if (block == nullptr) return;
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end() || found->second.freed) {
        ++m_stats.ignoredFrees;
        return;
    }
    found->second.freed = true;
}

void* ValidationHeap::Reallocate(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end() || found->second.freed) return nullptr;
    const size_t oldSize = found->second.size;
    void* moved = Allocate(size);  // may rehash: found is not used past here
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    Free(block);
    return moved;
}

void ValidationHeap::ReleaseAll() {
    for (const auto& [block, info] : m_blocks) {
        if (!info.freed) ++m_stats.forgottenBlocks;
        std::free(block);
    }
    m_blocks.clear();
    m_held = 0;
}

}  // namespace ambrel
