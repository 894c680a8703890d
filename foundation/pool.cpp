#include "foundation/pool.h"

#include <cstdint>
#include <cstdlib>

namespace zt {

#if defined(ZT_POOL_USES_MALLOC)

void* PoolAlloc(size_t size) noexcept { return std::malloc(size ? size : 1); }
void PoolFree(void* block, size_t) noexcept { std::free(block); }
void PoolTrim() noexcept {}
size_t PoolChunkCount() noexcept { return 0; }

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

// Every chunk starts with this header; its blocks follow.
struct Chunk {
  Chunk* next;  // the pool's chunks, newest first
  void* raw;    // what malloc answered, for free
};
constexpr size_t kHeader = (sizeof(Chunk) + kGrain - 1) / kGrain * kGrain;

struct ThreadPool {
  FreeBlock* free[kClasses] = {};
  char* bump = nullptr;  // unused rest of the current chunk
  char* bumpEnd = nullptr;
  Chunk* chunks = nullptr;
};

char* ChunkStart(Chunk* c) { return reinterpret_cast<char*>(c) + kHeader; }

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
    void* raw = std::malloc(kHeader + kChunkSize + kGrain);
    if (!raw) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kGrain - 1) & ~static_cast<uintptr_t>(kGrain - 1);
    Chunk* chunk = reinterpret_cast<Chunk*>(start);
    chunk->raw = raw;
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    pool.bump = ChunkStart(chunk);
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

namespace {

// The chunk holding p among chunks sorted by address; -1 when none does.
long FindChunk(Chunk* const* sorted, long n, const void* p) {
  const char* q = static_cast<const char*>(p);
  long lo = 0, hi = n - 1;
  while (lo <= hi) {
    long mid = (lo + hi) / 2;
    char* start = ChunkStart(sorted[mid]);
    if (q < start)
      hi = mid - 1;
    else if (q >= start + kChunkSize)
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

int CompareChunks(const void* a, const void* b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(*static_cast<Chunk* const*>(a));
  uintptr_t y = reinterpret_cast<uintptr_t>(*static_cast<Chunk* const*>(b));
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

size_t PoolChunkCount() noexcept {
  size_t n = 0;
  for (Chunk* c = t_pool.chunks; c; c = c->next) ++n;
  return n;
}

void PoolTrim() noexcept {
  ThreadPool& pool = t_pool;
  long n = 0;
  for (Chunk* c = pool.chunks; c; c = c->next) ++n;
  if (n == 0) return;
  Chunk** sorted = static_cast<Chunk**>(std::malloc(sizeof(Chunk*) * static_cast<size_t>(n)));
  size_t* freeBytes = static_cast<size_t*>(std::calloc(static_cast<size_t>(n), sizeof(size_t)));
  if (!sorted || !freeBytes) {
    std::free(sorted);
    std::free(freeBytes);
    return;  // nothing is given back
  }
  long i = 0;
  for (Chunk* c = pool.chunks; c; c = c->next) sorted[i++] = c;
  std::qsort(sorted, static_cast<size_t>(n), sizeof(Chunk*), CompareChunks);

  // A chunk is unused when its free blocks (and, for the current chunk, its
  // uncarved rest) cover all of it. Blocks freed here by another thread's
  // pool are on this pool's lists too, and count like its own.
  for (size_t cls = 0; cls < kClasses; ++cls)
    for (FreeBlock* b = pool.free[cls]; b; b = b->next) {
      long k = FindChunk(sorted, n, b);
      if (k >= 0) freeBytes[k] += (cls + 1) * kGrain;
    }
  long bumpChunk = -1;
  if (pool.bump) {
    for (long k = 0; k < n; ++k)
      if (pool.bumpEnd == ChunkStart(sorted[k]) + kChunkSize) bumpChunk = k;
    if (bumpChunk >= 0) freeBytes[bumpChunk] += static_cast<size_t>(pool.bumpEnd - pool.bump);
  }
  bool any = false;
  for (long k = 0; k < n; ++k) any = any || freeBytes[k] == kChunkSize;
  if (any) {
    for (size_t cls = 0; cls < kClasses; ++cls) {
      FreeBlock** link = &pool.free[cls];
      while (*link) {
        long k = FindChunk(sorted, n, *link);
        if (k >= 0 && freeBytes[k] == kChunkSize)
          *link = (*link)->next;
        else
          link = &(*link)->next;
      }
    }
    if (bumpChunk >= 0 && freeBytes[bumpChunk] == kChunkSize) pool.bump = pool.bumpEnd = nullptr;
    Chunk** link = &pool.chunks;
    while (*link) {
      Chunk* c = *link;
      long k = FindChunk(sorted, n, ChunkStart(c));
      if (k >= 0 && freeBytes[k] == kChunkSize) {
        *link = c->next;
        std::free(c->raw);
      } else {
        link = &c->next;
      }
    }
  }
  std::free(sorted);
  std::free(freeBytes);
}

#endif

}  // namespace zt
