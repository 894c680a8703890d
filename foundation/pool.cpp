#include "foundation/pool.h"

#include <cstdint>
#include <cstdlib>

namespace zt {

#if defined(ZT_POOL_USES_MALLOC)

void* PoolAlloc(size_t size) noexcept { return std::malloc(size ? size : 1); }
void PoolFree(void* block, size_t) noexcept { std::free(block); }

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kPoolMaxBlock / kGrain;
constexpr size_t kChunkSize = 64 * 1024;
// Blocks up to 256 bytes are pooled: list nodes, tokens, encoded forms,
// short string buffers, instruction records and tree nodes are made and
// freed by the hundred thousand, and malloc's bookkeeping (and its merging
// of freed neighbours when a whole tree goes) costs more than their use.
// Larger blocks come from malloc.
constexpr size_t kPooledUpTo = 256;

struct FreeBlock {
  FreeBlock* next;
};

struct ThreadPool {
  FreeBlock* free[kClasses] = {};
  char* bump = nullptr;  // unused rest of the current chunk
  char* bumpEnd = nullptr;
};

thread_local ThreadPool t_pool;

size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

// Carves a new block of the class from the current chunk; the rest of a
// chunk too short for it is put on the free lists of the classes it fits.
void* Carve(ThreadPool& pool, size_t cls) {
  const size_t bytes = (cls + 1) * kGrain;
  if (static_cast<size_t>(pool.bumpEnd - pool.bump) < bytes) {
    while (pool.bump && static_cast<size_t>(pool.bumpEnd - pool.bump) >= kGrain) {
      size_t rest = static_cast<size_t>(pool.bumpEnd - pool.bump);
      size_t c = (rest < kPoolMaxBlock ? rest : kPoolMaxBlock) / kGrain - 1;
      FreeBlock* b = reinterpret_cast<FreeBlock*>(pool.bump);
      b->next = pool.free[c];
      pool.free[c] = b;
      pool.bump += (c + 1) * kGrain;
    }
    // malloc's blocks are aligned to 16 on the 64-bit hosts; on 32-bit
    // ones the chunk start is rounded up.
    char* chunk = static_cast<char*>(std::malloc(kChunkSize + kGrain));
    if (!chunk) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(chunk) + kGrain - 1) & ~static_cast<uintptr_t>(kGrain - 1);
    pool.bump = reinterpret_cast<char*>(start);
    pool.bumpEnd = pool.bump + kChunkSize;
  }
  void* p = pool.bump;
  pool.bump += bytes;
  return p;
}

}  // namespace

void* PoolAlloc(size_t size) noexcept {
  if (size > kPooledUpTo) return std::malloc(size ? size : 1);
  ThreadPool& pool = t_pool;
  const size_t cls = ClassOf(size);
  FreeBlock* b = pool.free[cls];
  if (b) {
    pool.free[cls] = b->next;
    return b;
  }
  return Carve(pool, cls);
}

void PoolFree(void* block, size_t size) noexcept {
  if (!block) return;
  if (size > kPooledUpTo) {
    std::free(block);
    return;
  }
  ThreadPool& pool = t_pool;
  const size_t cls = ClassOf(size);
  FreeBlock* b = static_cast<FreeBlock*>(block);
  b->next = pool.free[cls];
  pool.free[cls] = b;
}

#endif

}  // namespace zt
