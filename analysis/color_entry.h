#pragma once
// The colour entry of one colour block as the spec sheets list it: the thread's name, colour,
// catalogue number and brand, with the defaults a block without a thread gets.

#include "analysis/design_details.h"
#include "analysis/pattern_metrics.h"
#include "platform/embroidery/pattern.h"

namespace analysis {

ColorEntry color_entry(const ColorBlock& block, const embroidery::Pattern& pattern);

}  // namespace analysis
