/*
 * Implements the design model's behaviour: thread colour accessors, nearest-palette matching,
 * closing a stitch stream with END, and summaries over the stitch list (bounds, command counts,
 * colour blocks). Only end() changes a Pattern. split_by_thread returns spans into
 * pattern.stitches and pointers into threadlist, which stay valid only while those vectors are
 * unchanged.
 */
#include "platform/embroidery/pattern.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace embroidery {

bool PatternThread::is_empty() const {
  return !color && description.empty() && catalog_number.empty() && brand.empty() &&
         chart.empty();
}

std::string PatternThread::color_hex() const {
  if (!color) throw ThreadColorError("thread has no colour");
  char text[8];
  // The buffer holds '#', six hex digits and the terminator; the mask keeps bits above 24 out of
  // the text.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(*color & 0xFFFFFF));
  return text;
}

std::array<std::uint8_t, 3> PatternThread::color_components() const {
  if (!color) throw ThreadColorError("thread has no colour");
  return {static_cast<std::uint8_t>(*color >> 16), static_cast<std::uint8_t>(*color >> 8),
          static_cast<std::uint8_t>(*color)};
}

// Only the low 24 bits of each colour count. For black against white: red_mean 128, giving 162562
// + 260100 + 162308 = 584970.
long color_distance(std::uint32_t first, std::uint32_t second) {
  const long r1 = (first >> 16) & 0xFF, g1 = (first >> 8) & 0xFF, b1 = first & 0xFF;
  const long r2 = (second >> 16) & 0xFF, g2 = (second >> 8) & 0xFF, b2 = second & 0xFF;
  // Half-integer means round to even, as the published formula does.
  const long sum = r1 + r2;
  // An odd sum halves to x.5: with sum 5 (5 % 4 == 1) it gives 2, and with sum 3 it gives (3 + 1)
  // / 2 = 2, the even neighbour in both cases. An even sum halves exactly.
  const long red_mean = (sum % 4 == 1) ? sum / 2 : (sum + 1) / 2;
  const long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  // Every term is non-negative, so >> 8 is floor division by 256.
  return (((512 + red_mean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - red_mean) * db * db) >> 8);
}

std::optional<std::size_t> PatternThread::nearest_color_index(
    const std::vector<PatternThread>& palette) const {
  if (!color) return std::nullopt;
  std::optional<std::size_t> best;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t index = 0; index < palette.size(); ++index) {
    if (!palette[index].color) continue;
    const long distance = color_distance(*color, *palette[index].color);
    // A later entry wins an exact tie, as the widely used converters do.
    if (distance <= best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return best;
}

void Pattern::end() {
  // Calling end() twice adds only one END.
  if (!stitches.empty() && stitches.back().command == END) return;
  const double x = stitches.empty() ? 0 : stitches.back().x;
  const double y = stitches.empty() ? 0 : stitches.back().y;
  stitches.push_back({x, y, END});
}

Bounds pattern_bounds(const Pattern& pattern) {
  if (pattern.stitches.empty()) return {};
  // Starting from the extremes lets the first record set all four edges.
  Bounds bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const Stitch& stitch : pattern.stitches) {
    bounds.min_x = std::min(bounds.min_x, stitch.x);
    bounds.min_y = std::min(bounds.min_y, stitch.y);
    bounds.max_x = std::max(bounds.max_x, stitch.x);
    bounds.max_y = std::max(bounds.max_y, stitch.y);
  }
  return bounds;
}

std::size_t count_commands(const Pattern& pattern, int command) {
  return static_cast<std::size_t>(
      std::count_if(pattern.stitches.begin(), pattern.stitches.end(),
                    [command](const Stitch& stitch) { return stitch.command == command; }));
}

std::size_t count_color_changes(const Pattern& pattern) {
  return static_cast<std::size_t>(
      std::count_if(pattern.stitches.begin(), pattern.stitches.end(),
                    [](const Stitch& stitch) { return is_change_command(stitch.command); }));
}

std::vector<ThreadBlock> split_by_thread(const Pattern& pattern) {
  std::vector<ThreadBlock> blocks;
  const std::span<const Stitch> all(pattern.stitches);
  std::size_t start = 0;
  // Block n takes thread n of threadlist, counting from the first block; blocks beyond the list
  // get a null thread.
  auto close_block = [&](std::size_t end) {
    const std::size_t number = blocks.size();
    const PatternThread* thread =
        number < pattern.threadlist.size() ? &pattern.threadlist[number] : nullptr;
    blocks.push_back({all.subspan(start, end - start), thread});
    start = end;
  };
  for (std::size_t index = 0; index < all.size(); ++index) {
    if (!is_change_command(all[index].command)) continue;
    if (index == 0) {
      start = 1;  // a leading change opens no empty block
      continue;
    }
    // The block ends after the change, so the change record belongs to the block it closes. For S,
    // S, C, S this gives [0,3) and [3,4).
    close_block(index + 1);
  }
  // Records after the last change form the final block; a stream that ends with a change leaves no
  // empty block.
  if (start < all.size()) close_block(all.size());
  return blocks;
}

}  // namespace embroidery
