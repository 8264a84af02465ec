#pragma once
// What one walk over a design's stitches measures: sewn stitches and thread length per colour
// block, the total length and, when the blocks come from the stitches themselves, the first and
// last counted positions.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace analysis {

// A position in millimetres.
struct PointMm {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointMm&, const PointMm&) = default;
};

struct ColorBlock {
  int index = 0;                                      // from 1
  const embroidery::PatternThread* thread = nullptr;  // none: the block has no thread
  std::size_t stitch_count = 0;
  double length_mm = 0;
  std::size_t trim_count = 0;  // trims sewn within the block
  // The change commands before the block's first record: the thread index its stitches are
  // drawn with in the preview.
  std::size_t thread_index = 0;
};

struct PatternMetrics {
  std::vector<ColorBlock> color_blocks;
  double total_length_mm = 0;
  std::optional<PointMm> start_point;
  std::optional<PointMm> end_point;
};

// Sewn stitches and thread length per colour block, in one walk over the stitches. A design
// with a thread list gets one block per thread; one without gets a block per stretch between
// change commands that sews anything.
PatternMetrics pattern_metrics(const embroidery::Pattern& pattern);

}  // namespace analysis
