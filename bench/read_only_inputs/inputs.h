#pragma once
// Files of the formats we only read, made for the codec bench from its synthetic design. Each
// group of readers contributes its own maker header; the bench reads every file they make.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/pattern.h"

struct ReadOnlyInput {
  std::string format;  // upper case, as the format table names it
  std::vector<std::uint8_t> bytes;
};

#include "bench/read_only_inputs/record_stream_a.h"
#include "bench/read_only_inputs/record_stream_b.h"
#include "bench/read_only_inputs/tabled_c.h"
#include "bench/read_only_inputs/tabled_d.h"

inline std::vector<ReadOnlyInput> read_only_inputs(const embroidery::Pattern& design) {
  std::vector<ReadOnlyInput> inputs;
  for (auto* group : {record_stream_a_inputs, record_stream_b_inputs, tabled_c_inputs, tabled_d_inputs}) {
    for (ReadOnlyInput& input : group(design)) inputs.push_back(std::move(input));
  }
  return inputs;
}
