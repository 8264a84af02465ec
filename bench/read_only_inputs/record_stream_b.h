#pragma once
// Bench files for one group of read-only formats (see inputs.h).

#include <vector>

inline std::vector<ReadOnlyInput> record_stream_b_inputs(const embroidery::Pattern& /*design*/) { return {}; }
