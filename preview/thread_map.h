#pragma once
// Which thread each thread index of a design refers to. The thread index of a stitch is the
// number of change commands before it in the stitch list.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace preview {

class ThreadMap {
 public:
  // The thread at `index`, or null for an absent entry (also past the end of the map). The
  // thread lives in the pattern the map was built from.
  const embroidery::PatternThread* entry(std::size_t index) const {
    return index < threads_.size() ? threads_[index] : nullptr;
  }
  // The number of entries, absent ones included.
  std::size_t size() const { return size_; }

 private:
  friend ThreadMap build_thread_map(const embroidery::Pattern&);

  std::vector<const embroidery::PatternThread*> threads_;
  std::size_t size_ = 0;
};

// A design with a thread list maps index i to the list's i-th entry (an empty palette slot is an
// absent entry). Without one, the map has one absent entry per change command, plus one, so that
// every thread index of the design lies within it.
ThreadMap build_thread_map(const embroidery::Pattern& pattern);

}  // namespace preview
