#pragma once
// Choosing PEC palette indices for a design's colour blocks.

#include <cstdint>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

struct PecColorBlock {
  const PatternThread* thread = nullptr;  // the design's thread; none past its thread list
  bool opened_by_stop = false;            // the block starts at a STOP, not at a colour change
};

// One palette index per block. Each distinct design thread takes the nearest palette entry that
// no other distinct thread has taken, so different threads stay apart on the machine and a change
// between them is never read back as a stop; equal threads share their entry. A block without a
// coloured thread takes the first free entry, or the previous block's entry when a STOP opened it.
std::vector<std::uint8_t> assign_pec_color_indices(const std::vector<PecColorBlock>& blocks);

}  // namespace embroidery
