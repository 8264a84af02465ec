#pragma once
// Fixed thread palettes of the formats that store colours as palette indices.

#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

// The JEF palette in palette order; empty slots are empty threads.
const std::vector<PatternThread>& jef_thread_catalog();
// The PEC palette in palette order (index 0 is an empty slot).
const std::vector<PatternThread>& pec_thread_palette();
// The 16 colours of Pfaff PCM files in palette order (index 0 is black, not an empty slot).
const std::vector<PatternThread>& pcm_thread_palette();
// The Husqvarna Viking HUS palette (29 colours, indices 0-28) in palette order.
const std::vector<PatternThread>& hus_thread_palette();
// The Husqvarna Viking SHV palette (43 slots, unused ones black) in palette order.
const std::vector<PatternThread>& shv_thread_palette();

}  // namespace embroidery
