#pragma once
// Bench files for one group of read-only formats (see inputs.h).

#include <vector>

inline std::vector<ReadOnlyInput> tabled_c_inputs(const embroidery::Pattern& /*design*/) { return {}; }
