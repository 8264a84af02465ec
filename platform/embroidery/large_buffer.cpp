/*
 * Provides the raw memory behind LargeBufferAllocator. On Linux with MADV_HUGEPAGE, requests of
 * kHugePage or more get an anonymous mapping aligned to 2 MB and advised to take huge pages, while
 * smaller ones go to operator new; on other systems both go to operator new. deallocate must be
 * passed the same byte count as allocate, because that count chooses the release path and the
 * unmap length.
 */
#include "platform/embroidery/large_buffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace embroidery::large_buffer_detail {
namespace {

// step must be a power of two. For example, 5 MB rounded to a 2 MB step gives 6 MB.
std::uintptr_t round_up(std::uintptr_t value, std::uintptr_t step) {
  return (value + step - 1) & ~(step - 1);
}

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

void* allocate(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  // Mapped one huge page longer than needed, then trimmed at both ends to the alignment.
  const std::uintptr_t length = round_up(bytes, kHugePage);
  // Rounding near the top of the address range wraps past zero, so a length smaller than the
  // request, or one whose padded size wraps, is refused.
  if (length < bytes || length + kHugePage < length) throw std::bad_alloc();
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = round_up(start, kHugePage);
  // The unaligned head and the unused tail are returned to the kernel, so exactly `length` bytes
  // stay mapped, starting on a 2 MB boundary.
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Advice only: a refusal leaves ordinary pages, which work just the same.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Recomputing round_up(bytes) gives back the mapped length only when `bytes` matches the allocate
// call.
void deallocate(void* data, std::size_t bytes) noexcept {
  if (bytes < kHugePage) {
    ::operator delete(data);
  } else {
    ::munmap(data, round_up(bytes, kHugePage));
  }
}

#else

void* allocate(std::size_t bytes) {
  return ::operator new(bytes);
}

void deallocate(void* data, std::size_t) noexcept {
  ::operator delete(data);
}

#endif

}  // namespace embroidery::large_buffer_detail
