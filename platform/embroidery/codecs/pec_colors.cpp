/*
 * Picks one PEC palette index per colour block. PaletteReservation hands out palette entries and
 * empties each one it takes, so later distinct threads land elsewhere. assign_pec_color_indices
 * walks the blocks in order, reuses the entry already chosen for an equal thread, and moves a
 * block to another entry wherever it would otherwise share its neighbour's entry without a stop.
 */
#include "platform/embroidery/codecs/pec_colors.h"

#include <optional>

#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

class PaletteReservation {
 public:
  PaletteReservation() : free_(pec_thread_palette()) {}

  std::uint8_t nearest(const PatternThread& thread) {
    // When no free entry is found, the whole palette is searched instead, so index 1 is only the
    // last fallback.
    std::optional<std::size_t> index = thread.nearest_color_index(free_);
    // More distinct threads than palette entries: share the nearest of all.
    if (!index) index = thread.nearest_color_index(pec_thread_palette());
    return take(index.value_or(1));
  }

  std::uint8_t first_free() {
    // Entry 0 is never handed out, and an entry whose colour was cleared by take counts as taken.
    for (std::size_t index = 1; index < free_.size(); ++index) {
      if (free_[index].color) return take(index);
    }
    return 1;
  }

 private:
  std::uint8_t take(std::size_t index) {
    if (index < free_.size()) free_[index] = PatternThread{};
    return static_cast<std::uint8_t>(index);
  }

  std::vector<PatternThread> free_;  // the palette with every taken entry emptied
};

// An entry other than `avoided`, for a change that would otherwise read back as a stop.
std::uint8_t other_than(std::uint8_t avoided) {
  const std::size_t colors = pec_thread_palette().size() - 1;
  return static_cast<std::uint8_t>(avoided % colors + 1);
}

}  // namespace

std::vector<std::uint8_t> assign_pec_color_indices(const std::vector<PecColorBlock>& blocks) {
  PaletteReservation palette;
  std::vector<std::uint8_t> indices;
  indices.reserve(blocks.size());
  std::vector<std::pair<const PatternThread*, std::uint8_t>> assigned;  // distinct threads so far
  for (std::size_t number = 0; number < blocks.size(); ++number) {
    const PecColorBlock& block = blocks[number];
    // A STOP that opens the very first block has no previous index to repeat, so that block is
    // treated as a plain change.
    const bool after_stop = block.opened_by_stop && number > 0;
    const PatternThread* thread = block.thread;
    std::optional<std::uint8_t> index;
    if (thread != nullptr) {
      for (const auto& [known, entry] : assigned) {
        if (same_thread(*known, *thread)) index = entry;
      }
    }
    if (!index && after_stop && (thread == nullptr || !thread->color)) index = indices.back();
    if (!index) {
      index =
          (thread != nullptr && thread->color) ? palette.nearest(*thread) : palette.first_free();
      if (thread != nullptr) assigned.emplace_back(thread, *index);
    }
    const PatternThread* previous = number > 0 ? blocks[number - 1].thread : nullptr;
    const bool continues_previous =
        after_stop || (thread != nullptr && previous != nullptr && same_thread(*previous, *thread));
    // Two neighbouring blocks on the same entry read back as a stop, so a change between different
    // threads is moved to another entry.
    if (number > 0 && *index == indices.back() && !continues_previous) index = other_than(*index);
    indices.push_back(*index);
  }
  return indices;
}

}  // namespace embroidery
