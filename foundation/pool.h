// Small-block pool: the allocator of the many small objects that the tools
// make and free by the million (string buffers, list nodes, tokens,
// instruction records and their encoded forms).
//
// Blocks up to 256 bytes (list nodes, tokens, encoded forms, short string
// buffers, instruction records, tree nodes) come from size classes of 16
// bytes, each a free list fed from 64 KB chunks; larger requests go to
// malloc. A block is freed with the size it was allocated with. Chunks are taken from malloc and
// never given back: freed blocks are reused by later requests of their class,
// so the pool holds the program's peak of small objects until exit.
//
// Every thread has its own free lists, so no lock is taken. A block may be
// freed on another thread (or by another module that links its own copy of
// the pool) than the one that allocated it: it then joins that thread's
// lists. Blocks still on a thread's lists when the thread ends stay unused.
//
// Under AddressSanitizer every request goes to malloc and every block back to
// free, so that leaks, double frees and uses after free stay visible.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_POOL_USES_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_POOL_USES_MALLOC 1
#endif
#endif

namespace zt {

constexpr size_t kPoolMaxBlock = 512;
#if defined(ZT_POOL_USES_MALLOC)
constexpr bool kPoolUsesMalloc = true;
#else
constexpr bool kPoolUsesMalloc = false;
#endif

// A block of at least size bytes aligned to 16; nullptr when memory runs out.
void* PoolAlloc(size_t size) noexcept;
// Frees a block of PoolAlloc; size must be the size it was requested with
// (any size of the same 16-byte class will do). nullptr is ignored.
void PoolFree(void* block, size_t size) noexcept;

}  // namespace zt

// Class-wide operators that place a class (and its derived classes) in the
// pool. Sized delete receives the size of the object being deleted, also
// through a virtual destructor.
#define ZT_POOLED_CLASS                                                                             \
  static void* operator new(size_t size) {                                                          \
    void* p = zt::PoolAlloc(size);                                                                  \
    if (!p) throw std::bad_alloc();                                                                 \
    return p;                                                                                       \
  }                                                                                                 \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return zt::PoolAlloc(size); } \
  static void operator delete(void* p, size_t size) noexcept { zt::PoolFree(p, size); }             \
  static void operator delete(void* p, size_t size, const std::nothrow_t&) noexcept { zt::PoolFree(p, size); }
