#pragma once
// Reserving the big vectors of a codec (a design's stitches, a written file) in one go. A large
// design's buffers run to tens of megabytes, and touching fresh memory one 4 KiB page at a time
// costs as much as the coding itself; on Linux the reservation asks for transparent huge pages,
// which the kernel grants where it can (and otherwise ignores), and has the kernel map the first
// pages of it in one call rather than one fault per page (on a virtual machine each fault is an
// exit to the host: a 2.4 MB stitch vector took 9-10 ms faulted page by page, 4-5 ms in one call).
// The kernel grants huge pages only to 2 MB-aligned memory: a vector whose elements come from
// LargeBufferAllocator (a design's stitches) gets such memory from 2 MB on; bench/
// large_buffer_bench compares the ways.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace embroidery {

namespace large_buffer_detail {

inline constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
inline constexpr std::uintptr_t kPage = 4096;
// Smaller reservations fault in few pages: the call would cost more than it saves.
inline constexpr std::size_t kMinPrefaultBytes = 64 * 1024;
// A reader reserves for the most stitches its file could hold; a hostile file that ends early
// must not make all of that resident. Beyond this the pages come as they are written.
inline constexpr std::size_t kMaxPrefaultBytes = 16 * 1024 * 1024;

inline void advise_huge_pages([[maybe_unused]] const void* data,
                              [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  // Advice only: a refusal leaves ordinary pages, which work just the same.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Maps in the whole pages of [data, data + bytes) now; advice only, a refusal (kernels before
// 5.14) leaves them to be faulted in when first written. Memory the allocator hands out again
// is mostly mapped in already, and walking its pages would cost more than it saves (about 1 ms
// for 16 MB): when the first page is resident the rest is left as it is.
inline void prefault([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
  if (last <= first) return;
  unsigned char resident = 0;
  if (mincore(reinterpret_cast<void*>(first), kPage, &resident) == 0 && (resident & 1) != 0) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// Memory for a buffer of `bytes`, aligned for any object: from the kernel, 2 MB-aligned and
// advised to take huge pages, for kHugePage bytes and more; from operator new below that.
// Throws std::bad_alloc.
void* allocate(std::size_t bytes);
void deallocate(void* data, std::size_t bytes) noexcept;

}  // namespace large_buffer_detail

// The allocator of buffers that may grow to megabytes. Transparent huge pages are granted here
// only on request (madvise) and only to memory aligned to 2 MB, which ordinary allocations of a
// few megabytes never are; a 2.4 MB buffer then costs some 600 page faults where it could cost
// two. Smaller buffers are allocated as usual.
template <typename T>
class LargeBufferAllocator {
 public:
  using value_type = T;

  LargeBufferAllocator() = default;
  template <typename U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(large_buffer_detail::allocate(count * sizeof(T)));
  }
  void deallocate(T* data, std::size_t count) noexcept {
    large_buffer_detail::deallocate(data, count * sizeof(T));
  }

  template <typename U>
  bool operator==(const LargeBufferAllocator<U>&) const noexcept {
    return true;
  }
};

// Like values.reserve(count), before anything is written to the new memory. Only the first
// `likely_count` elements are mapped in now: a reservation for the most a buffer could need costs
// nothing where it is never written.
template <typename T, typename Allocator>
void reserve_large(std::vector<T, Allocator>& values, std::size_t count, std::size_t likely_count) {
  if (count <= values.capacity()) return;
  values.reserve(count);
  const std::size_t bytes = values.capacity() * sizeof(T);
  // LargeBufferAllocator has asked for huge pages already, for all of its memory.
  if (!std::is_same_v<Allocator, LargeBufferAllocator<T>> &&
      bytes >= 2 * large_buffer_detail::kHugePage) {
    large_buffer_detail::advise_huge_pages(values.data(), bytes);
  }
  const std::size_t likely_bytes = std::min(likely_count, count) * sizeof(T);
  if (likely_bytes >= large_buffer_detail::kMinPrefaultBytes) {
    large_buffer_detail::prefault(values.data(),
                                  std::min(likely_bytes, large_buffer_detail::kMaxPrefaultBytes));
  }
}

template <typename T, typename Allocator>
void reserve_large(std::vector<T, Allocator>& values, std::size_t count) {
  reserve_large(values, count, count);
}

}  // namespace embroidery
