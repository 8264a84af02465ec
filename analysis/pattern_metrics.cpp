// Sewn stitches and thread length per colour block, in one walk over the stitches. A design
// with a thread list gets one block per thread; one without gets a block per stretch between
// change commands that sews anything.
#include "analysis/pattern_metrics.h"

#include <cmath>

using embroidery::Stitch;

namespace analysis {
namespace {

using embroidery::kUnitsPerMillimetre;

bool is_plain_stitch(const Stitch& stitch) {
  return stitch.command == embroidery::STITCH;
}

PointMm millimetres(const Stitch& stitch) {
  return {stitch.x / kUnitsPerMillimetre, stitch.y / kUnitsPerMillimetre};
}

// The walk's memory of where the needle last was, in file units.
struct PreviousPosition {
  bool known = false;
  double x = 0;
  double y = 0;

  void set(const Stitch& stitch) {
    known = true;
    x = stitch.x;
    y = stitch.y;
  }
  // Millimetres from here to the stitch; 0 when there is no previous position.
  double segment_to(const Stitch& stitch) const {
    if (!known) return 0.0;
    const double dx = stitch.x - x;
    const double dy = stitch.y - y;
    return std::sqrt(dx * dx + dy * dy) / kUnitsPerMillimetre;
  }
};

// One block per thread, also for threads no stitch uses. A change command moves on to the next
// block and is counted nowhere; stitches after more changes than threads are ignored.
PatternMetrics thread_list_metrics(const embroidery::Pattern& pattern) {
  PatternMetrics metrics;
  const std::size_t block_count = pattern.threadlist.size();
  metrics.color_blocks.reserve(block_count);
  for (std::size_t index = 0; index < block_count; ++index) {
    metrics.color_blocks.push_back(
        {static_cast<int>(index + 1), &pattern.threadlist[index], 0, 0.0, 0, index});
  }
  std::size_t current = 0;
  PreviousPosition previous;
  for (const Stitch& stitch : pattern.stitches) {
    if (embroidery::is_change_command(stitch.command)) {
      ++current;
      previous.known = false;
      continue;
    }
    if (current >= block_count) continue;
    ColorBlock& block = metrics.color_blocks[current];
    if (is_plain_stitch(stitch)) {
      const double segment = previous.segment_to(stitch);
      block.length_mm += segment;
      metrics.total_length_mm += segment;
      ++block.stitch_count;
      previous.set(stitch);
    } else if (stitch.command == embroidery::JUMP) {
      previous.set(stitch);
    } else if (stitch.command == embroidery::TRIM) {
      previous.known = false;
      ++block.trim_count;
    }
  }
  return metrics;
}

// Blocks as the library splits the design at change commands; a change command counts as a
// stitch of the block it ends. Blocks that sew nothing are dropped, and numbering stays
// without gaps.
PatternMetrics block_metrics(const embroidery::Pattern& pattern) {
  PatternMetrics metrics;
  const Stitch* first_counted = nullptr;
  const Stitch* last_counted = nullptr;
  const Stitch* const records = pattern.stitches.data();
  std::size_t changes_before = 0;
  std::size_t scanned = 0;
  for (const embroidery::ThreadBlock& thread_block : embroidery::split_by_thread(pattern)) {
    // A change as the very first record opens no block of its own, yet it counts.
    const auto block_start = static_cast<std::size_t>(thread_block.stitches.data() - records);
    for (; scanned < block_start; ++scanned) {
      if (embroidery::is_change_command(records[scanned].command)) ++changes_before;
    }
    ColorBlock block{static_cast<int>(metrics.color_blocks.size() + 1),
                     thread_block.thread,
                     0,
                     0.0,
                     0,
                     changes_before};
    PreviousPosition previous;
    for (const Stitch& stitch : thread_block.stitches) {
      if (stitch.command == embroidery::TRIM) {
        previous.known = false;
        ++block.trim_count;
      } else if (stitch.command == embroidery::JUMP) {
        previous.set(stitch);
      } else if (is_plain_stitch(stitch) || embroidery::is_change_command(stitch.command)) {
        const double segment = previous.segment_to(stitch);
        block.length_mm += segment;
        metrics.total_length_mm += segment;
        ++block.stitch_count;
        if (first_counted == nullptr) first_counted = &stitch;
        last_counted = &stitch;
        previous.set(stitch);
      } else {
        previous.set(stitch);
      }
    }
    if (block.stitch_count > 0) metrics.color_blocks.push_back(block);
  }
  if (first_counted != nullptr) {
    metrics.start_point = millimetres(*first_counted);
    metrics.end_point = millimetres(*last_counted);
  }
  return metrics;
}

}  // namespace

PatternMetrics pattern_metrics(const embroidery::Pattern& pattern) {
  if (!pattern.threadlist.empty()) return thread_list_metrics(pattern);
  return block_metrics(pattern);
}

}  // namespace analysis
