#pragma once
// Which design thread each colour block of an encoded stitch stream sews with, for writers that
// store one thread per block.

#include <cstddef>
#include <cstdint>

#include "platform/embroidery/pattern.h"

namespace embroidery {

class BlockThreads {
 public:
  explicit BlockThreads(const Pattern& pattern);

  // The thread of encoded block `block`, or null when the design's thread list has none.
  const PatternThread* thread(std::size_t block) const;
  // The colour of that thread, or a colour from a fixed sequence of well-separated thread
  // colours when the design gives none (so neighbouring blocks still differ on a machine).
  std::uint32_t color(std::size_t block) const;

 private:
  const Pattern& pattern_;
  // The encoder drops changes before the first stitch, while the thread list counts them as
  // blocks (except one opening the design); this many list entries precede encoded block 0.
  std::size_t skipped_ = 0;
};

}  // namespace embroidery
