// The heap Little CMS allocates from during one validation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "icc/validation_heap.h"

using ambrel::ValidationHeap;

namespace {

bool AllZero(const void* block, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

}  // namespace

// Freed blocks stay readable until the heap ends, and every free that names
// no live block of this heap is only counted.
TEST(ValidationHeap, FreesAreDeferredAndStrangersIgnored) {
    ValidationHeap heap(1 << 20);
    auto* block = static_cast<uint8_t*>(heap.Allocate(64));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 64));
    std::memset(block, 0x5A, 64);
    heap.Free(block);
    EXPECT_EQ(block[63], 0x5A);  // a use after free reads what was there

    heap.Free(block);          // twice
    int local = 0;
    heap.Free(&local);         // never handed out
    heap.Free(block + 8);      // inside a block
    heap.Free(nullptr);
    EXPECT_EQ(heap.Stats().ignoredFrees, 3u);

    void* forgotten = heap.Allocate(16);
    ASSERT_NE(forgotten, nullptr);
    heap.ReleaseAll();
    EXPECT_EQ(heap.Stats().blocks, 2u);
    EXPECT_EQ(heap.Stats().forgottenBlocks, 1u);
    EXPECT_EQ(heap.Room(), size_t(1) << 20);
}

TEST(ValidationHeap, ReallocateMovesIntoAZeroFilledBlock) {
    ValidationHeap heap(1 << 20);
    auto* small = static_cast<uint8_t*>(heap.Allocate(8));
    ASSERT_NE(small, nullptr);
    std::memset(small, 0xC3, 8);

    auto* grown = static_cast<uint8_t*>(heap.Reallocate(small, 32));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, small);
    EXPECT_EQ(grown[7], 0xC3);
    EXPECT_TRUE(AllZero(grown + 8, 24));
    EXPECT_EQ(small[0], 0xC3);  // the old block is freed, not gone

    auto* shrunk = static_cast<uint8_t*>(heap.Reallocate(grown, 4));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[3], 0xC3);

    // A block freed already, or never handed out, is not moved.
    EXPECT_EQ(heap.Reallocate(small, 64), nullptr);
    int local = 0;
    EXPECT_EQ(heap.Reallocate(&local, 64), nullptr);
    EXPECT_NE(heap.Reallocate(nullptr, 64), nullptr);
}

// Freed blocks are held until the end, so they count against the cap too.
TEST(ValidationHeap, CapCountsEverythingHeld) {
    ValidationHeap heap(1000);
    void* a = heap.Allocate(600);
    ASSERT_NE(a, nullptr);
    heap.Free(a);
    EXPECT_EQ(heap.Allocate(401), nullptr);
    EXPECT_NE(heap.Allocate(400), nullptr);
    EXPECT_EQ(heap.Room(), 0u);
    EXPECT_EQ(heap.Allocate(1), nullptr);
    EXPECT_EQ(heap.Allocate(0), nullptr);  // as Little CMS's own allocator
    EXPECT_EQ(heap.Stats().refused, 2u);
    EXPECT_EQ(heap.Stats().peakBytes, 1000u);
}

// Far more blocks than the first table holds: each is still found.
TEST(ValidationHeap, KeepsTrackOfManyBlocks) {
    ValidationHeap heap(1 << 24);
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
        blocks.push_back(heap.Allocate(1 + i % 97));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i]);
    for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i]);
    EXPECT_EQ(heap.Stats().ignoredFrees, 2500u);
    EXPECT_NE(heap.Reallocate(blocks[1], 8), nullptr);
    EXPECT_EQ(heap.Reallocate(blocks[2], 8), nullptr);
    heap.ReleaseAll();
    EXPECT_EQ(heap.Stats().forgottenBlocks, 2500u);  // the odd ones, the moved one replaced by its copy
}
