#pragma once
// Reserving the big vectors of a codec (a design's stitches, a written file) in one go. A large
// design's buffers run to tens of megabytes, and touching fresh memory one 4 KiB page at a time
// costs as much as the coding itself; on Linux the reservation asks for transparent huge pages,
// which the kernel grants where it can (and otherwise ignores).

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace embroidery {

namespace large_buffer_detail {

inline constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;

inline void advise_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  // Advice only: a refusal leaves ordinary pages, which work just the same.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace large_buffer_detail

// Like values.reserve(count), before anything is written to the new memory.
template <typename T>
void reserve_large(std::vector<T>& values, std::size_t count) {
  if (count <= values.capacity()) return;
  values.reserve(count);
  const std::size_t bytes = values.capacity() * sizeof(T);
  if (bytes >= 2 * large_buffer_detail::kHugePage) {
    large_buffer_detail::advise_huge_pages(values.data(), bytes);
  }
}

}  // namespace embroidery
