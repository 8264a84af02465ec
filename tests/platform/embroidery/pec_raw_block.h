#pragma once
// Test support: the fields of a PEC block read straight from the bytes, independently of the
// codec, so tests can hold what the codec found against what the file says.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/embroidery/sample_files.h"

namespace embroidery::testing {

struct RawPecBlock {
  std::size_t offset = 0;  // of "LA:"
  std::vector<std::uint8_t> colors;
  std::size_t section_length = 0;
  int width = 0;
  int height = 0;
  std::size_t thumbnails_offset = 0;  // right after the stitch section
};

inline std::uint32_t raw_u32le(const std::vector<std::uint8_t>& data, std::size_t at) {
  return data.at(at) | data.at(at + 1) << 8 | data.at(at + 2) << 16 |
         std::uint32_t{data.at(at + 3)} << 24;
}

inline RawPecBlock raw_pec_block(const std::vector<std::uint8_t>& data) {
  RawPecBlock block;
  const bool pes = data.size() > 4 && data[1] == 'P' && data[2] == 'E' && data[3] == 'S';
  block.offset = pes ? raw_u32le(data, 8) : 8;
  const std::size_t p = block.offset;
  if (data.at(p + 48) != 0xFF) {
    block.colors.assign(data.begin() + p + 49, data.begin() + p + 49 + data.at(p + 48) + 1);
  }
  block.section_length = data.at(p + 514) | data.at(p + 515) << 8 | data.at(p + 516) << 16;
  block.width = data.at(p + 520) | data.at(p + 521) << 8;
  block.height = data.at(p + 522) | data.at(p + 523) << 8;
  block.thumbnails_offset = p + 512 + block.section_length;
  return block;
}

}  // namespace embroidery::testing
