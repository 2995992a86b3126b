// The memory Little CMS uses during one validation. Blocks come zero-filled,
// and a free only marks its block: everything is given back at once when the
// heap ends. So within one validation a use after free reads stale but valid
// memory, a double free or a free of a stranger's pointer does nothing, and
// whatever Little CMS forgets to free is reclaimed all the same.
#pragma once

#include <cstddef>
#include <vector>

namespace ambrel {

struct ValidationHeapStats {
    size_t blocks = 0;           // handed out
    size_t peakBytes = 0;        // most held at once (freed blocks count until the end)
    size_t refused = 0;          // allocations refused by the cap
    size_t ignoredFrees = 0;     // frees of pointers not handed out, or freed already
    size_t forgottenBlocks = 0;  // never freed by their user before the heap ended
};

class ValidationHeap {
public:
    explicit ValidationHeap(size_t capBytes);
    ~ValidationHeap();
    ValidationHeap(const ValidationHeap&) = delete;
    ValidationHeap& operator=(const ValidationHeap&) = delete;

    // A zero-filled block, or null for size 0 or beyond the cap. Never throws.
    void* Allocate(size_t size);
    // Marks the block as given back; anything else is ignored.
    void Free(void* block);
    // A new zero-filled block holding what fits of the old one, which counts as
    // freed; null leaves the old block as it was (also for a block not handed
    // out, or freed already). A null block is a plain allocation.
    void* Reallocate(void* block, size_t size);

    // Whether the block was handed out by this heap (freed or not).
    bool Owns(const void* block);

    // Bytes that may still be handed out.
    size_t Room() const { return m_cap - m_held; }

    // Gives every block back; the heap can be used again afterwards.
    void ReleaseAll();
    const ValidationHeapStats& Stats() const { return m_stats; }

private:
    // One handed-out block; a slot with no block is empty. Blocks are never
    // taken out before the end, so the table needs no tombstones.
    struct Slot {
        void* block;
        size_t size;
        bool freed;
    };

    // The slot of block, or the empty slot where it would go.
    Slot& Find(const void* block);
    bool Grow();

    size_t m_cap;
    size_t m_held = 0;
    std::vector<Slot> m_slots;  // open addressing, a power of two long, at most half full
    size_t m_used = 0;
    ValidationHeapStats m_stats;
};

}  // namespace ambrel
