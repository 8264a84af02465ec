/*
 * Maps encoded colour blocks to thread-list entries. The constructor counts, once, the change
 * commands before the first sewing command. Each lookup then shifts the block index by that count.
 */
#include "platform/embroidery/codecs/block_threads.h"

#include <array>

#include "platform/embroidery/codecs/fallback_colors.h"

namespace embroidery {
namespace {

// The encoder sews every command it does not know, as it does STITCH.
bool sews(int command) {
  return command != JUMP && command != TRIM && command != END && !is_change_command(command);
}

std::size_t thread_entries_before_first_stitch(const Pattern& pattern) {
  std::size_t changes = 0;
  for (const Stitch& stitch : pattern.stitches) {
    if (sews(stitch.command)) break;
    // A design that ends before sewing anything skips no entries.
    if (stitch.command == END) return 0;
    if (is_change_command(stitch.command)) ++changes;
  }
  const bool opens_with_change =
      !pattern.stitches.empty() && is_change_command(pattern.stitches.front().command);
  // Changes at entries 0 and 2 before a stitch at 3 give 2; the opening one is taken off, so 1
  // entry is skipped. The subtraction cannot wrap, since an opening change is always counted by
  // the loop.
  return opens_with_change ? changes - 1 : changes;
}

}  // namespace

BlockThreads::BlockThreads(const Pattern& pattern)
    : pattern_(pattern), skipped_(thread_entries_before_first_stitch(pattern)) {}

const PatternThread* BlockThreads::thread(std::size_t block) const {
  const std::size_t index = block + skipped_;
  return index < pattern_.threadlist.size() ? &pattern_.threadlist[index] : nullptr;
}

std::uint32_t BlockThreads::color(std::size_t block) const {
  const PatternThread* found = thread(block);
  // Only the low 24 bits of a stored colour are kept.
  if (found != nullptr && found->color) return *found->color & 0xFFFFFF;
  return fallback_thread_color(block);
}

}  // namespace embroidery
