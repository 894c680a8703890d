// The small-block pool: alignment, reuse of freed blocks, blocks that cross
// threads, and the large requests that go to the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/linklist.h"
#include "foundation/pool.h"

namespace {

// An address is a multiple of 16 exactly when its low four bits are zero.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// No block is freed until every one has been checked, so a repeated address means that two live
// blocks overlap.
TEST(Pool, BlocksAreAlignedDistinctAndKeepTheirBytes) {
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  std::set<unsigned char*> seen;
  // Sizes of every class and beyond the largest, many chunks' worth.
  for (int round = 0; round < 200; ++round) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{76}, size_t{176},
                        zt::kPoolMaxBlock - 1, zt::kPoolMaxBlock, zt::kPoolMaxBlock + 1, size_t{5000}}) {
      auto* p = static_cast<unsigned char*>(zt::PoolAlloc(size));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(Aligned16(p)) << size;
      EXPECT_TRUE(seen.insert(p).second) << "block handed out twice";
      // The fill byte is the low byte of the block's index, read before the block is added. Block
      // 300 is filled with 44, and the check loop recomputes the same value.
      std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
      blocks.emplace_back(p, size);
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t k = 0; k < blocks[i].second; ++k)
      ASSERT_EQ(blocks[i].first[k], static_cast<unsigned char>(i & 0xFF)) << "block " << i << " overwritten";
  // PoolFree is given the size as well as the pointer, so each block is stored with the size it
  // was requested with.
  for (auto& b : blocks) zt::PoolFree(b.first, b.second);
  zt::PoolFree(nullptr, 16);  // ignored
}

TEST(Pool, FreedBlocksServeLaterRequestsOfTheirClassOnly) {
  void* a = zt::PoolAlloc(40);
  zt::PoolFree(a, 40);
  void* b = zt::PoolAlloc(48);  // same 16-byte class (33..48)
  void* c = zt::PoolAlloc(40);
  // Sizes 40 and 48 both round up to 48, so the freed block serves the second request. The check
  // is skipped when the pool uses malloc, which does not promise to return the same address.
  if (!zt::kPoolUsesMalloc) EXPECT_EQ(a, b);
  EXPECT_NE(b, c);
  zt::PoolFree(b, 48);
  zt::PoolFree(c, 40);
}

TEST(Pool, BlocksMayBeFreedOnAnotherThread) {
  std::vector<void*> made(1000);
  std::thread maker([&] {
    for (auto& p : made) p = zt::PoolAlloc(32);
  });
  // The join makes the pointers written by the other thread visible here, and it means the blocks
  // are freed after the thread that allocated them has ended.
  maker.join();
  for (void* p : made) zt::PoolFree(p, 32);
  // They are reusable here now.
  std::vector<void*> again;
  for (int i = 0; i < 1000; ++i) again.push_back(zt::PoolAlloc(32));
  for (void* p : again) zt::PoolFree(p, 32);
}

TEST(Pool, ListNodesAndStacksLiveInThePool) {
  CLinkOper list;
  for (int i = 0; i < 10000; ++i) ASSERT_NE(list.Append(nullptr), nullptr);
  EXPECT_EQ(list.GetCount(), 10000);
  EXPECT_TRUE(list.RemoveAll());
  CIntStack stack;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(stack.Push(i));
  // Values must come back in reverse order of pushing, starting with 999.
  for (int i = 999; i >= 0; --i) ASSERT_EQ(stack.Pop(), i);
}

}  // namespace
