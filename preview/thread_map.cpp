/*
 * Builds a ThreadMap in one of two ways. With a thread list, it holds pointers into that list.
 * Without one, it holds only a size and no entries, so every lookup gives null and colours fall
 * back to the render mode's fixed ones.
 */
#include "preview/thread_map.h"

#include <algorithm>

namespace preview {

ThreadMap build_thread_map(const embroidery::Pattern& pattern) {
  ThreadMap map;
  if (!pattern.threadlist.empty()) {
    map.threads_.reserve(pattern.threadlist.size());
    for (const embroidery::PatternThread& thread : pattern.threadlist) {
      // These pointers refer into pattern.threadlist, so the map must not outlive the pattern or
      // see its list resized.
      map.threads_.push_back(thread.is_empty() ? nullptr : &thread);
    }
    map.size_ = map.threads_.size();
    return map;
  }
  const auto changes = std::count_if(pattern.stitches.begin(), pattern.stitches.end(),
                                     [](const embroidery::Stitch& stitch) {
                                       return embroidery::is_change_command(stitch.command);
                                     });
  // For example, two change commands give size 3, covering thread indices 0 to 2.
  map.size_ = static_cast<std::size_t>(changes) + 1;
  return map;
}

}  // namespace preview
